/*
 * Works out the randomized wait between automatic checks from an interval and an injected draw.
 */
#include "CheckSchedule.h"

#include <QRandomGenerator>

#include <algorithm>

namespace kestu {

CheckSchedule::CheckSchedule(std::chrono::milliseconds interval, Draw draw)
    : m_interval(interval), m_draw(std::move(draw))
{
}

std::chrono::milliseconds CheckSchedule::next() const
{
    // A draw outside [0, 1) from an injected source is held to it.
    const double draw = std::clamp(m_draw ? m_draw() : 0.5, 0.0, 1.0);
    // Example: interval 6 h, draw 0.25: earliest 5 h 30 min, plus 0.25 × 60 min, waits 5 h 45 min.
    const auto width = std::chrono::duration_cast<std::chrono::milliseconds>(2 * spread);
    const auto earliest = m_interval - std::chrono::duration_cast<std::chrono::milliseconds>(spread);
    // Held to at least 1 ms when the interval is shorter than the spread.
    return std::max(earliest + std::chrono::milliseconds(qint64(draw * double(width.count()))),
                    std::chrono::milliseconds(1));
}

CheckSchedule::Draw CheckSchedule::systemDraw()
{
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

} // namespace kestu
