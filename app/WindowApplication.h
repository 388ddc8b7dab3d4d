#pragma once

namespace kestu::WindowApplication {

// Shows the main window and runs until the application quits. Needs a QApplication.
int run();

} // namespace kestu::WindowApplication
