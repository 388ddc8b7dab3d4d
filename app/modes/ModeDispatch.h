#pragma once

#include <QString>
#include <QStringList>

namespace kestu {

// Which mode the program's arguments ask for. Flags are matched as whole, exact
// arguments anywhere in the list, the program's own path included.
struct ModeDispatch {
    enum class Mode {
        headless,  // "-publish" or "-status": the command-line runner with the whole list
        snapshots, // "-snapshots" with a directory after its first occurrence
        selfTest,  // "-selftest-ui" with a catalog and a directory after its first occurrence
        window,    // the window application
    };

    Mode mode = Mode::window;
    QString directory; // snapshots and self-test
    QString catalog;   // self-test

    static ModeDispatch decide(const QStringList &arguments);

    bool operator==(const ModeDispatch &) const = default;
};

} // namespace kestu
