// The real idle sources: the X server's screen saver extension on an Xvfb of
// the test's own, and the desktop's D-Bus services played by this test on a
// private bus of its own.
#include "timer/gnomeidlesource.h"
#include "timer/screensaveridlesource.h"
#include "timer/sleeplocksource.h"
#include "timer/x11idlesource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <atomic>
#include <unistd.h>

// Tests the four idle sources against real backends. The X11 source runs against an Xvfb that the
// test starts itself. The D-Bus sources run against fakes of logind, GNOME's idle monitor and the
// screen saver, exported on a private dbus-daemon. initTestCase starts the bus and opens two
// connections: "program" is handed to the sources, and "desktop" exports the fakes and sends their
// signals. The fakes live on a thread of their own, so they can answer while the test thread
// blocks in a source's call. init skips the D-Bus tests when no bus came up and resets what the
// fakes recorded. The metatype declaration lets QSignalSpy and QFETCH carry TAwayKind.
Q_DECLARE_METATYPE(TAwayKind)

namespace {

// GetSessionByPID hands this path back, and the "session lock" row sends its Lock and Unlock
// signals from it, so they reach the session the source looked up.
const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/_1");

// A server started for the test and ended with it; the first line it
// prints is what the test needs (a display number, a bus address).
struct Server
{
    // When the program isn't on PATH, or prints nothing within 10 seconds, firstLine stays empty,
    // and callers treat that as "skip". Only one line is read, and trimmed() drops its newline.
    explicit Server(const QString &program, const QStringList &arguments)
    {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return;
        process.start(path, arguments);
        if (process.waitForStarted() && process.waitForReadyRead(10000))
            firstLine = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    // Sends SIGTERM and waits up to 5 seconds, so neither the bus nor Xvfb outlives the test or
    // test function that owns it.
    ~Server()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
    QProcess process;
    QString firstLine;
};

// logind's manager and a session, as far as the sleep and lock source uses them.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Counts only sleep delay inhibitions. It is atomic because the fake answers on the desktop
    // thread while the test thread reads and resets it.
    std::atomic<int> inhibitions = 0;

public slots:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(SessionPath); }
    // Answers with the read end of a new pipe. QDBusUnixFileDescriptor keeps its own duplicate, so
    // both ends can be closed here without harm. If pipe() fails, an invalid descriptor is
    // returned.
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &, const QString &, const QString &mode)
    {
        if (what == "sleep" && mode == "delay")
            ++inhibitions;
        int ends[2];
        if (pipe(ends) != 0)
            return {};
        QDBusUnixFileDescriptor descriptor(ends[0]);
        close(ends[0]);
        close(ends[1]);
        return descriptor;
    }
};

// GNOME's idle monitor: watch 1 is the idle watch, 2 the user-active one.
class FakeIdleMonitor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    // The interval of the last AddIdleWatch call, which gnomeIdleMonitor compares with the value
    // passed to Start.
    std::atomic<quint64> idleInterval = 0;
    // Counts AddUserActiveWatch calls, to check the source asks for one after the idle watch
    // fires.
    std::atomic<int> activeWatches = 0;
    // Watch ids passed to RemoveWatch, in order; init clears it.
    QList<uint> removed;

public slots:
    // The current idle time is always 0; the tests drive the source only through WatchFired
    // signals.
    quint64 GetIdletime() { return 0; }
    // The fixed ids 1 and 2 are the arguments gnomeIdleMonitor sends in WatchFired to pick the
    // idle or the user-active watch.
    uint AddIdleWatch(quint64 interval)
    {
        idleInterval = interval;
        return 1;
    }
    uint AddUserActiveWatch()
    {
        ++activeWatches;
        return 2;
    }
    void RemoveWatch(uint id) { removed << id; }
};

// org.freedesktop.ScreenSaver telling an idle time that grows from a start
// value, in seconds or, as some desktops do, in milliseconds.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Idle time already passed when clock starts; it is set before each run.
    qint64 startMsecs = 0;
    bool milliseconds = false;
    QElapsedTimer clock;

public slots:
    // For example, with startMsecs 20000 and 500 ms elapsed: 20500 in milliseconds mode, or 20 in
    // seconds mode, where the integer division truncates.
    uint GetSessionIdleTime()
    {
        const qint64 idle = startMsecs + clock.elapsed();
        return uint(milliseconds ? idle : idle / 1000);
    }
};

// Sends the signal from the desktop connection, so the source sees it coming from the service's
// owner. A failed send records a failure but only returns from this helper, and the caller's wait
// then times out.
void sendSignal(QDBusConnection &bus, const QString &path, const QString &interface, const QString &name,
                const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    QVERIFY(bus.send(message));
}

} // namespace

class TestIdleSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void x11ScreenSaverExtension();
    void sleepAndLock_data();
    void sleepAndLock();
    void gnomeIdleMonitor();
    void screenSaverIdleTime_data();
    void screenSaverIdleTime();
    void servicesMissing();
    void cleanupTestCase();

private:
    // The desktop's services on the test's bus, and the program's connection.
    std::unique_ptr<Server> m_busDaemon;
    // Default-constructed connections are unconnected. They stay so when dbus-daemon didn't start,
    // which is what init tests to skip.
    QDBusConnection m_program{QString()};
    QDBusConnection m_desktop{QString()};
    // The program's calls block its thread: the desktop answers from another.
    QThread m_desktopThread;
    // Allocated without a parent so they can be moved to m_desktopThread; cleanupTestCase deletes
    // them with deleteLater.
    FakeLogind &m_logind = *new FakeLogind;
    FakeIdleMonitor &m_idleMonitor = *new FakeIdleMonitor;
    FakeScreenSaver &m_screenSaver = *new FakeScreenSaver;
};

void TestIdleSources::initTestCase()
{
    // QSignalSpy needs the type registered to record TAwayKind arguments.
    qRegisterMetaType<TAwayKind>();
    // --nofork keeps the daemon as the QProcess child that Server ends. --print-address=1 writes
    // the bus address to stdout as the first line.
    m_busDaemon = std::make_unique<Server>("dbus-daemon", QStringList{"--session", "--nofork", "--print-address=1"});
    if (m_busDaemon->firstLine.isEmpty())
        return;
    // The two connections need distinct names, because connectToBus reuses an existing connection
    // of the same name. Being separate peers, the sources' calls go out over the bus to the fakes.
    m_program = QDBusConnection::connectToBus(m_busDaemon->firstLine, "program");
    m_desktop = QDBusConnection::connectToBus(m_busDaemon->firstLine, "desktop");
    QVERIFY(m_program.isConnected() && m_desktop.isConnected());
    // Moving the fakes before the thread starts means the desktop connection delivers their
    // incoming calls on m_desktopThread.
    for (QObject *fake : std::initializer_list<QObject *>{&m_logind, &m_idleMonitor, &m_screenSaver})
        fake->moveToThread(&m_desktopThread);
    m_desktopThread.start();
    QVERIFY(m_desktop.registerObject("/org/freedesktop/login1", &m_logind, QDBusConnection::ExportAllSlots));
    QVERIFY(m_desktop.registerObject("/org/gnome/Mutter/IdleMonitor/Core", &m_idleMonitor,
                                     QDBusConnection::ExportAllSlots));
    QVERIFY(m_desktop.registerObject("/org/freedesktop/ScreenSaver", &m_screenSaver, QDBusConnection::ExportAllSlots));
    // All four names are owned by the desktop connection. No object is exported for
    // org.gnome.ScreenSaver; its sleepAndLock row only sends a signal from it.
    for (const char *service : {"org.freedesktop.login1", "org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver",
                                "org.gnome.Mutter.IdleMonitor"})
        QVERIFY(m_desktop.registerService(service));
}

// Only the X11 test runs without the bus. The resets are needed because the fakes are shared by
// every test function and data row.
void TestIdleSources::init()
{
    const QByteArray test = QTest::currentTestFunction();
    if (test != "x11ScreenSaverExtension" && !m_program.isConnected())
        QSKIP("dbus-daemon is not installed or did not start (scripts/install-deps.sh installs it).");
    m_logind.inhibitions = 0;
    m_idleMonitor.idleInterval = 0;
    m_idleMonitor.activeWatches = 0;
    m_idleMonitor.removed.clear();
}

void TestIdleSources::x11ScreenSaverExtension()
{
    // With -displayfd 1, Xvfb prints its display number as its first line, so "1" becomes ":1"
    // below.
    Server xvfb("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
    if (xvfb.firstLine.isEmpty())
        QSKIP("Xvfb is not installed or did not start (scripts/install-deps.sh installs it).");
    const QByteArray display = ':' + xvfb.firstLine.toLatin1();
    Display *input = XOpenDisplay(display.constData());
    QVERIFY(input);
    // What the server's idle time does at a key press or a mouse move.
    const auto userInput = [input] {
        XForceScreenSaver(input, ScreenSaverReset);
        XSync(input, False);
    };

    TX11IdleSource source(display, 200);
    QCOMPARE(source.UnavailableReason(), QString());
    QSignalSpy began(&source, &TIdleSource::AwayBegan);
    QSignalSpy ended(&source, &TIdleSource::AwayEnded);
    userInput();
    // No signal may come right away, since the idle counter was just reset. began then has to
    // report at least the 1000 ms threshold.
    source.Start(1000);
    QCOMPARE(began.count(), 0);
    QVERIFY(began.wait(5000));
    QCOMPARE(began[0][0].value<TAwayKind>(), TAwayKind::NoInput);
    QVERIFY2(began[0][1].toLongLong() >= 1000, qPrintable(began[0][1].toString()));
    QCOMPARE(ended.count(), 0);

    userInput();
    QVERIFY(ended.wait(5000));
    // The end is reported with the fresh idle time after the reset, below the threshold.
    QVERIFY2(ended[0][1].toLongLong() < 1000, qPrintable(ended[0][1].toString()));
    source.Stop();
    XCloseDisplay(input);

    // No display :99999 exists, so construction alone must give a non-empty reason.
    QVERIFY(!TX11IdleSource(":99999").UnavailableReason().isEmpty());
}

void TestIdleSources::sleepAndLock_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("away"); // the signal that begins it
    QTest::addColumn<QVariantList>("awayArguments");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QVariantList>("backArguments");
    QTest::addColumn<TAwayKind>("kind");
    // The sleep row ends with 2 because a second sleep delay inhibition is taken by the time the
    // wake signal has been handled. The other rows keep the single one from Start.
    QTest::addColumn<int>("inhibitions"); // logind's delay lock for sleep, taken

    QTest::newRow("sleep") << "/org/freedesktop/login1" << "org.freedesktop.login1.Manager" << "PrepareForSleep"
                           << QVariantList{true} << "PrepareForSleep" << QVariantList{false} << TAwayKind::Sleep
                           << 2;
    QTest::newRow("session lock") << SessionPath << "org.freedesktop.login1.Session" << "Lock" << QVariantList{}
                                  << "Unlock" << QVariantList{} << TAwayKind::Lock << 1;
    QTest::newRow("screen saver") << "/org/freedesktop/ScreenSaver" << "org.freedesktop.ScreenSaver"
                                  << "ActiveChanged" << QVariantList{true} << "ActiveChanged" << QVariantList{false}
                                  << TAwayKind::Lock << 1;
    QTest::newRow("GNOME's screen saver") << "/org/gnome/ScreenSaver" << "org.gnome.ScreenSaver" << "ActiveChanged"
                                          << QVariantList{true} << "ActiveChanged" << QVariantList{false}
                                          << TAwayKind::Lock << 1;
}

void TestIdleSources::sleepAndLock()
{
    QFETCH(QString, path);
    QFETCH(QString, interface);
    QFETCH(TAwayKind, kind);
    // One bus stands for the system's and the session's.
    TSleepLockSource source(m_program, m_program);
    QSignalSpy began(&source, &TIdleSource::AwayBegan);
    QSignalSpy ended(&source, &TIdleSource::AwayEnded);
    source.Start(600000);
    QCOMPARE(m_logind.inhibitions.load(), 1);

    QFETCH(QString, away);
    QFETCH(QVariantList, awayArguments);
    sendSignal(m_desktop, path, interface, away, awayArguments);
    QVERIFY(began.wait(5000));
    QCOMPARE(began[0][0].value<TAwayKind>(), kind);
    // These away kinds come with an idle time of 0.
    QCOMPARE(began[0][1].toLongLong(), 0);

    QFETCH(QString, back);
    QFETCH(QVariantList, backArguments);
    sendSignal(m_desktop, path, interface, back, backArguments);
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended[0][0].value<TAwayKind>(), kind);
    // Checks the "back" signal didn't also begin a new span.
    QCOMPARE(began.count(), 1);
    QTEST(m_logind.inhibitions.load(), "inhibitions");
    source.Stop();
}

void TestIdleSources::gnomeIdleMonitor()
{
    TGnomeIdleSource source(m_program);
    QCOMPARE(source.UnavailableReason(), QString());
    QSignalSpy began(&source, &TIdleSource::AwayBegan);
    QSignalSpy ended(&source, &TIdleSource::AwayEnded);
    source.Start(600000);
    // The threshold passed to Start reaches the idle monitor unchanged as the watch interval.
    QCOMPARE(m_idleMonitor.idleInterval.load(), quint64(600000));

    sendSignal(m_desktop, "/org/gnome/Mutter/IdleMonitor/Core", "org.gnome.Mutter.IdleMonitor", "WatchFired", {1u});
    QVERIFY(began.wait(5000));
    QCOMPARE(began[0][0].value<TAwayKind>(), TAwayKind::NoInput);
    // The reported idle time is the watch's interval, 600000, because the monitor only fires once
    // that much time has passed.
    QCOMPARE(began[0][1].toLongLong(), 600000);
    // After the idle watch fires, the source asks for one user-active watch to learn when input
    // returns.
    QCOMPARE(m_idleMonitor.activeWatches.load(), 1);

    sendSignal(m_desktop, "/org/gnome/Mutter/IdleMonitor/Core", "org.gnome.Mutter.IdleMonitor", "WatchFired", {2u});
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended[0][1].toLongLong(), 0);
    QCOMPARE(began.count(), 1);

    source.Stop();
    // Only watch 1 is removed on Stop; the user-active watch 2 has already fired.
    QCOMPARE(m_idleMonitor.removed, QList<uint>{1});
}

void TestIdleSources::screenSaverIdleTime_data()
{
    QTest::addColumn<bool>("milliseconds");

    QTest::newRow("in seconds") << false;
    QTest::newRow("in milliseconds") << true;
}

void TestIdleSources::screenSaverIdleTime()
{
    QFETCH(bool, milliseconds);
    // Idle for 20 seconds already, past a 10 seconds threshold: the unit is
    // learnt before the user counts as away.
    m_screenSaver.startMsecs = 20000;
    m_screenSaver.milliseconds = milliseconds;
    m_screenSaver.clock.start();
    // 200 is passed as the second argument here, while servicesMissing leaves it at the default.
    TScreenSaverIdleSource source(m_program, 200);
    QCOMPARE(source.UnavailableReason(), QString());
    QSignalSpy began(&source, &TIdleSource::AwayBegan);
    source.Start(10000);
    QVERIFY(began.wait(5000));
    const qint64 idle = began[0][1].toLongLong();
    // Both units must come out in milliseconds: 20 seconds is scaled to 20000 ms, and 20000 ms is
    // taken as it is. The upper bound leaves 10 seconds for elapsed time, twice the 5-second wait.
    QVERIFY2(idle >= 20000 && idle < 30000, qPrintable(QString::number(idle)));
    source.Stop();
}

void TestIdleSources::servicesMissing()
{
    // Availability is checked when a source is constructed, so the names are dropped only around
    // the two constructions.
    QVERIFY(m_desktop.unregisterService("org.gnome.Mutter.IdleMonitor"));
    QVERIFY(m_desktop.unregisterService("org.freedesktop.ScreenSaver"));
    const QString gnome = TGnomeIdleSource(m_program).UnavailableReason();
    const QString screenSaver = TScreenSaverIdleSource(m_program).UnavailableReason();
    // The names are owned again before any check that could fail, since a failing QVERIFY returns
    // and would leave them unowned for later tests.
    QVERIFY(m_desktop.registerService("org.gnome.Mutter.IdleMonitor"));
    QVERIFY(m_desktop.registerService("org.freedesktop.ScreenSaver"));
    QVERIFY2(gnome.startsWith("GNOME's idle monitor does not answer: "), qPrintable(gnome));
    QVERIFY2(screenSaver.startsWith("org.freedesktop.ScreenSaver does not tell the idle time: "),
             qPrintable(screenSaver));
    // An unconnected connection stands for a missing session bus.
    const QDBusConnection none{QString()};
    QCOMPARE(TGnomeIdleSource(none).UnavailableReason(), QString("There is no session bus."));
}

void TestIdleSources::cleanupTestCase()
{
    // The fakes live on m_desktopThread, so they are deleted with deleteLater rather than
    // directly, before the thread is asked to quit and joined.
    for (QObject *fake : std::initializer_list<QObject *>{&m_logind, &m_idleMonitor, &m_screenSaver})
        fake->deleteLater();
    m_desktopThread.quit();
    m_desktopThread.wait();
}

// No widgets are used here, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestIdleSources)
#include "tst_idlesources.moc"
