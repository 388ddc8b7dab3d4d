#pragma once

#include <chrono>
#include <functional>

namespace kestu {

// When the next automatic check comes. Launchers started in the same hour (a whole
// office logging in) would otherwise keep asking the publisher's server together, every
// interval for as long as they run; each wait is spread at random by up to `spread`
// either way, so that they drift apart while the checks still average the interval.
class CheckSchedule {
public:
    // A number drawn evenly from [0, 1).
    using Draw = std::function<double()>;
    static constexpr std::chrono::minutes spread{30};

    CheckSchedule(std::chrono::milliseconds interval, Draw draw);

    // The wait before the next check, from `interval - spread` to `interval + spread`.
    std::chrono::milliseconds next() const;
    // Draws from the system's random source.
    static Draw systemDraw();

private:
    std::chrono::milliseconds m_interval;
    Draw m_draw;
};

} // namespace kestu
