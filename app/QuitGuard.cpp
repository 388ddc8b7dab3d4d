#include "QuitGuard.h"

#include "Relaunch.h"
#include "TerminationSignals.h"
#include "model/AppModel.h"

#include <QCoreApplication>
#include <QEvent>

namespace kestu {

QuitGuard::QuitGuard(AppModel &model, QObject *parent) : QObject(parent), m_model(model)
{
    QCoreApplication::instance()->installEventFilter(this);
}

QuitGuard::~QuitGuard()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool QuitGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance() || Relaunch::isUnderWay())
        return false;
    // A signal asks nobody, but what it stops still cleans up before the process ends.
    if (TerminationSignals::received() != 0 && !m_model.isLeaving()) {
        m_model.stopAndQuit();
        return true;
    }
    return !m_model.mayQuit();
}

} // namespace kestu
