#pragma once

#include <QObject>

namespace kestu {

class AppModel;

// Every way the window application ends goes through the application's quit (the quit
// command, the tray's and the settings' "Afslut", the last window closed, a termination
// signal): this watches it. While an install, update or removal runs, the model asks
// first; a quit that goes ahead waits until the stopped operations have cleaned up. A
// restart is the model's to ask about before it begins, and passes.
class QuitGuard : public QObject {
    Q_OBJECT

public:
    explicit QuitGuard(AppModel &model, QObject *parent = nullptr);
    ~QuitGuard() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppModel &m_model;
};

} // namespace kestu
