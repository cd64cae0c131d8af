#include "Application.h"

#include "Dialogs.h"
#include "Exception.h"
#include "Icon.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QObject>
#include <QPixmap>
#include <QTranslator>
#include <chrono>

namespace {
TApplication theApplication;

// A full pass over the window system costs more than a microsecond, and the
// coders call in after every few kilobytes. Events posted by the program
// itself (queued calls, deferred work) are cheap to check for and run at each
// call; input and paint events are fetched at most every PumpInterval. 2 ms
// keeps the window as live as a full pass each time would (far below a
// 16 ms frame) while a coder spends almost none of its time here.
constexpr std::chrono::microseconds PumpInterval{2000};
// Eats the presses that reach the application while it is installed.
class PressEater : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};
} // namespace

TApplication* Application = &theApplication;

TApplication::TApplication() : FIcon(std::make_unique<TIcon>())
{
    FIcon->OnChange = [this](TGraphic*) { IconChange(); };
}

TApplication::~TApplication() = default;

bool TApplication::Initialize()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (qobject_cast<QGuiApplication*>(app)) {
        QFont font = QGuiApplication::font();
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
        QGuiApplication::setFont(font);
    }
    // The translator lives as long as the Qt application, which frees it;
    // a second call finds it there.
    const QString name = QStringLiteral("qtbase_fr");
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    if (!translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void TApplication::IconChange()
{
    // Without a window system (a command-line tool) there is nothing to show it on.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::setWindowIcon(FIcon->Empty() ? QIcon() : QIcon(QPixmap::fromImage(FIcon->Image())));
}

void TApplication::ProcessMessages()
{
    if (!QCoreApplication::instance())
        return;
    QCoreApplication::sendPostedEvents();
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastPump < PumpInterval)
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    FLastPump = std::chrono::steady_clock::now();
}

void TApplication::DiscardInput()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    PressEater eater;
    app->installEventFilter(&eater);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(&eater);
    FLastPump = std::chrono::steady_clock::now();
}

int TApplication::Run()
{
    if (!QCoreApplication::instance())
        return 0;
    return QCoreApplication::exec();
}

void TApplication::ShowException(const std::exception& e)
{
    const auto* own = dynamic_cast<const Exception*>(&e);
    ShowErrorBox(FTitle, own ? own->Message() : std::string(e.what()));
}

void TApplication::Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        ShowException(e);
    }
}
