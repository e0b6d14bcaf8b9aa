/*
 * Serves a local automation socket, created by fromEnvironment only when an environment variable
 * names its path. Each client's complete lines are parsed as JSON by onReadyRead, and each line
 * gets one compact JSON reply line. handle dispatches on cmd, and target resolves the object
 * either from a root-context property or by objectName through named. named searches each
 * top-level window's item tree, the windows' QObject children and the roots added with addRoot.
 * click, type and call turn a command into synthetic mouse events, key events or a meta-object
 * invocation.
 */
#include "automationprobe.h"

#include "core/logging.h"
#include "core/variantjson.h"

#include <algorithm>
#include <array>
#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// An item counts as shown only when its window is visible and the item and every ancestor are
// visible with opacity above zero. Windows use isVisible. Any other object counts as shown unless
// it has a false visible property.
bool isShown(QObject *object)
{
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        if (!item->window() || !item->window()->isVisible())
            return false;
        for (QQuickItem *it = item; it; it = it->parentItem()) {
            if (!it->isVisible() || it->opacity() <= 0.0)
                return false;
        }
        return true;
    }
    if (auto *window = qobject_cast<QWindow *>(object))
        return window->isVisible();
    const QVariant visible = object->property("visible");
    return !visible.isValid() || visible.toBool();
}

// Depth-first over the visual item tree (childItems, not QObject children), appending each match
// once.
void collectItems(QQuickItem *item, const QString &name, QList<QObject *> &found)
{
    if (item->objectName() == name && !found.contains(item))
        found.append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectItems(child, name, found);
}

// Every error reply carries ok false and an error string.
QJsonObject failure(const QString &error)
{
    return { { "ok", false }, { "error", error } };
}

} // namespace

std::unique_ptr<AutomationProbe> AutomationProbe::fromEnvironment(QQmlEngine *engine)
{
    const QString path = qEnvironmentVariable("MIRELO_AUTOMATION_SOCKET");
    // An unset or empty variable means no probe.
    if (path.isEmpty())
        return nullptr;
    // Built with new because the constructor is private and make_unique cannot reach it.
    std::unique_ptr<AutomationProbe> probe(new AutomationProbe(engine));
    if (!probe->listen(path))
        return nullptr;
    return probe;
}

AutomationProbe::AutomationProbe(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_server(new QLocalServer(this))
{
    // UserAccessOption limits the socket to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &AutomationProbe::onNewConnection);
}

AutomationProbe::~AutomationProbe() = default;

bool AutomationProbe::listen(const QString &path)
{
    // A leftover socket at the same path would make listen fail, so it is removed first.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        qCWarning(lcApp) << "Automation probe cannot listen on" << path << m_server->errorString();
        return false;
    }
    qCInfo(lcApp) << "Automation probe listening on" << path;
    return true;
}

void AutomationProbe::onNewConnection()
{
    // Drains every pending connection. Each socket deletes itself after disconnecting, and its
    // readyRead hands the socket itself to onReadyRead.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void AutomationProbe::onReadyRead(QLocalSocket *socket)
{
    // Only complete lines are handled. A partial line stays buffered until its newline arrives,
    // and several lines in one read are answered in order.
    while (socket->canReadLine()) {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(socket->readLine(), &error);
        // Anything that is not a JSON object, parse errors included, is answered with the parser's
        // error string.
        const QJsonObject reply
            = document.isObject() ? handle(document.object()) : failure(error.errorString());
        socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
        socket->flush();
    }
}

QJsonObject AutomationProbe::handle(const QJsonObject &command)
{
    const QString cmd = command.value(QLatin1String("cmd")).toString();
    QJsonObject reply { { "ok", true } };
    // ping needs no target and answers the process id.
    if (cmd == QLatin1String("ping")) {
        reply.insert(QStringLiteral("pid"), QCoreApplication::applicationPid());
        return reply;
    }
    QObject *object = target(command, &reply);
    if (!object)
        return cmd == QLatin1String("get") ? reply : failure(QStringLiteral("no such object"));

    if (cmd == QLatin1String("get")) {
        reply.insert(QStringLiteral("visible"), isShown(object));
        QJsonObject props;
        const QJsonArray names = command.value(QLatin1String("props")).toArray();
        // Each requested property is read by name with QObject::property and converted through
        // VariantJson.
        for (const QJsonValue &name : names)
            props.insert(name.toString(),
                         VariantJson::toJson(object->property(qPrintable(name.toString()))));
        reply.insert(QStringLiteral("props"), props);
        return reply;
    }
    if (cmd == QLatin1String("set")) {
        const QByteArray name = command.value(QLatin1String("prop")).toString().toUtf8();
        const QMetaObject *meta = object->metaObject();
        const int index = meta->indexOfProperty(name.constData());
        const QMetaType type = index >= 0 ? meta->property(index).metaType() : QMetaType();
        // The value is converted to the declared property type when one exists. For an undeclared
        // name, setProperty creates a dynamic property and returns false, which is why failure is
        // reported only when index is at least 0.
        if (!object->setProperty(name.constData(),
                                 VariantJson::fromJson(command.value(QLatin1String("value")), type))
            && index >= 0)
            return failure(QStringLiteral("cannot write ") + QString::fromUtf8(name));
        return reply;
    }
    if (cmd == QLatin1String("click") || cmd == QLatin1String("hover")) {
        const QJsonArray at = command.value(QLatin1String("at")).toArray();
        // at is a fraction of the item size, defaulting to the centre. For example, [0.8,0.5] on a
        // 200x40 item hits local point (160,20).
        return click(object, cmd == QLatin1String("click"),
                     QPointF(at.at(0).toDouble(0.5), at.at(1).toDouble(0.5)));
    }
    if (cmd == QLatin1String("type")) {
        auto *item = qobject_cast<QQuickItem *>(object);
        return item ? type(item, command.value(QLatin1String("text")).toString(),
                           command.value(QLatin1String("enter")).toBool())
                    : failure(QStringLiteral("not an item"));
    }
    // call picks the method by name and argument count.
    if (cmd == QLatin1String("call"))
        return call(object, command.value(QLatin1String("method")).toString(),
                    command.value(QLatin1String("args")).toArray());
    return failure(QStringLiteral("unknown command ") + cmd);
}

QObject *AutomationProbe::target(const QJsonObject &command, QJsonObject *reply) const
{
    if (command.contains(QLatin1String("context"))) {
        // Looked up in the engine's root context. A missing engine or a property that holds no
        // QObject gives null.
        QObject *object = m_engine
            ? m_engine->rootContext()
                  ->contextProperty(command.value(QLatin1String("context")).toString())
                  .value<QObject *>()
            : nullptr;
        reply->insert(QStringLiteral("exists"), object != nullptr);
        return object;
    }
    const QList<QObject *> found = named(command.value(QLatin1String("name")).toString());
    // index defaults to 0, count reports all matches shown or not, and exists is index < count.
    // With 3 matches, index 3 gives exists false and null.
    const int index = command.value(QLatin1String("index")).toInt();
    reply->insert(QStringLiteral("count"), int(found.size()));
    reply->insert(QStringLiteral("exists"), index < found.size());
    return index < found.size() ? found.at(index) : nullptr;
}

// Every object of that name, the shown ones first, each in window order.
QList<QObject *> AutomationProbe::named(const QString &name) const
{
    QList<QObject *> found;
    // An empty name matches nothing instead of every unnamed object.
    if (name.isEmpty())
        return found;
    QList<QObject *> roots;
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        // Quick windows are walked through their visual tree, because an item's visual parent need
        // not be its QObject parent.
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            collectItems(quick->contentItem(), name, found);
        roots.append(window);
    }
    // Roots from addRoot come after the windows, and destroyed ones appear as null QPointers and
    // are skipped.
    for (const QPointer<QObject> &root : m_roots)
        roots.append(root);
    for (QObject *root : std::as_const(roots)) {
        if (!root)
            continue;
        if (root->objectName() == name && !found.contains(root))
            found.append(root);
        const QList<QObject *> children = root->findChildren<QObject *>(name);
        for (QObject *child : children) {
            if (!found.contains(child))
                found.append(child);
        }
    }
    // Shown objects move to the front with discovery order kept within each group, so index 0 is
    // the first shown match.
    std::stable_partition(found.begin(), found.end(), isShown);
    return found;
}

QJsonObject AutomationProbe::click(QObject *object, bool press, QPointF at)
{
    // A QAction is triggered directly for click; hover on an action does nothing but still answers
    // ok.
    if (auto *action = qobject_cast<QAction *>(object)) {
        if (press)
            action->trigger();
        return { { "ok", true } };
    }
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !item->window())
        return failure(QStringLiteral("not an item in a window"));
    QQuickWindow *window = item->window();
    // The fraction is scaled to the item's size and mapped to scene, then screen, coordinates. The
    // events go to the window, which delivers them to whatever item lies at that point.
    const QPointF scene
        = item->mapToScene(QPointF(item->width() * at.x(), item->height() * at.y()));
    const QPointF global = window->mapToGlobal(scene);
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, scene, scene, global, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    };
    // A move always comes first so hover state updates, and hover sends only that move.
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    if (press) {
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    }
    return { { "ok", true } };
}

QJsonObject AutomationProbe::type(QQuickItem *item, const QString &text, bool enter)
{
    item->forceActiveFocus(Qt::OtherFocusReason);
    // Through the window when it gave the item focus, so keys propagate as typed keys do.
    QObject *receiver = item;
    if (item->window() && item->window()->activeFocusItem() == item)
        receiver = item->window();
    // Each character is a press and release pair with Key_unknown and the character as its text.
    // enter adds a Return pair with carriage-return text.
    const auto send = [receiver](int key, const QString &chars) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, chars);
        QCoreApplication::sendEvent(receiver, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, chars);
        QCoreApplication::sendEvent(receiver, &release);
    };
    for (const QChar ch : text)
        send(Qt::Key_unknown, QString(ch));
    if (enter)
        send(Qt::Key_Return, QStringLiteral("\r"));
    // focused reports whether the item still has active focus after all events were sent.
    return { { "ok", true }, { "focused", item->hasActiveFocus() } };
}

QJsonObject AutomationProbe::call(QObject *object, const QString &method, const QJsonArray &args)
{
    const QMetaObject *meta = object->metaObject();
    // Scans from the highest method index down, so a derived class's method is found before a base
    // class one of the same name and arity. Signals and methods with more than 10 parameters are
    // skipped, since invoke takes at most 10 arguments.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod candidate = meta->method(i);
        if (candidate.name() != method.toUtf8() || candidate.parameterCount() != args.size()
            || candidate.parameterCount() > 10 || candidate.methodType() == QMetaMethod::Signal)
            continue;
        std::array<QVariant, 10> values;
        std::array<QGenericArgument, 10> arguments;
        for (int p = 0; p < candidate.parameterCount(); ++p) {
            const QMetaType type = candidate.parameterMetaType(p);
            // values keeps each converted argument alive until invoke. QVariant parameters get the
            // variant itself; all others get a pointer to the converted data.
            values[size_t(p)] = VariantJson::fromJson(args.at(p), type);
            arguments[size_t(p)] = type == QMetaType::fromType<QVariant>()
                ? QGenericArgument("QVariant", &values[size_t(p)])
                : QGenericArgument(type.name(), values[size_t(p)].data());
        }
        const QMetaType returnType = candidate.returnMetaType();
        const bool returnsVariant = returnType == QMetaType::fromType<QVariant>();
        const bool returnsValue = returnType.isValid() && returnType.id() != QMetaType::Void;
        // For a non-void, non-variant return, result is pre-built with the return type so invoke
        // can write into its data. Void methods leave result invalid.
        QVariant result = returnsValue && !returnsVariant ? QVariant(returnType) : QVariant();
        const QGenericReturnArgument resultArgument = !returnsValue ? QGenericReturnArgument()
            : returnsVariant ? QGenericReturnArgument("QVariant", &result)
                             : QGenericReturnArgument(returnType.name(), result.data());
        const bool invoked
            = candidate.invoke(object, Qt::DirectConnection, resultArgument, arguments[0],
                               arguments[1], arguments[2], arguments[3], arguments[4], arguments[5],
                               arguments[6], arguments[7], arguments[8], arguments[9]);
        // Only the first matching candidate is tried; a failed invoke does not fall back to
        // lower-indexed overloads.
        if (!invoked)
            return failure(QStringLiteral("cannot invoke ") + method);
        return { { "ok", true }, { "result", VariantJson::toJson(result) } };
    }
    // For example, calling playNext with one argument when none matches answers "no method
    // playNext taking 1 arguments".
    return failure(QStringLiteral("no method ") + method + QStringLiteral(" taking ")
                   + QString::number(args.size()) + QStringLiteral(" arguments"));
}
