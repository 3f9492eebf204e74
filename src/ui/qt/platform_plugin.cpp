#include "ui/qt/platform_plugin.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace ui {
namespace {

constexpr char kPluginCategory[] = "qt.qpa.plugin";

// The run's state while StartPlatform runs.
EndWithoutWindowFunction active_end = nullptr;
QtMessageHandler next_handler = nullptr;
QStringList* held_warnings = nullptr;

// The platforms Qt is asked for, in the order it tries them.
QStringList PlatformNames() {
  QStringList names;
  // Each entry may carry options after a colon ("xcb:nograb").
  for (const QString& entry : qEnvironmentVariable("QT_QPA_PLATFORM").split(u';', Qt::SkipEmptyParts))
    names << entry.section(u':', 0, 0);
  if (!names.isEmpty()) return names;
  if (qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland") names << QStringLiteral("wayland");
  names << QStringLiteral("xcb");
  return names;
}

// The folders Qt looks for platform plugins in: called while the application is being made, so
// that the library paths are the application's own (its qt.conf, its folder).
QStringList PlatformFolders() {
  QStringList folders;
  if (const QString named = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !named.isEmpty())
    folders << named;
  for (const QString& path : QCoreApplication::libraryPaths()) folders << path + QStringLiteral("/platforms");
  return folders;
}

bool ServesPlatform(const QString& plugin, const QString& platform) {
  const QJsonArray keys =
      QPluginLoader(plugin).metaData().value(u"MetaData").toObject().value(u"Keys").toArray();
  for (const QJsonValue& key : keys) {
    if (key.toString().compare(platform, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// A platform asked for and the dynamic loader's reason (the library it lacks) for refusing its
// plugin.
struct Refusal {
  std::string platform;
  std::string reason;
};

// The first plugin for a platform asked for that the dynamic loader refuses; nothing when every one
// loads.
std::optional<Refusal> UnloadablePlugin() {
  for (const QString& platform : PlatformNames()) {
    for (const QString& folder : PlatformFolders()) {
      for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
        const QString path = file.absoluteFilePath();
        if (!ServesPlatform(path, platform)) continue;
        if (void* plugin = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL)) {
          dlclose(plugin);
          continue;
        }
        const char* reason = dlerror();
        return Refusal{platform.toStdString(), reason ? reason : ""};
      }
    }
  }
  return std::nullopt;
}

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    if (const std::optional<Refusal> refusal = UnloadablePlugin())
      active_end(refusal->platform.c_str(), refusal->reason.c_str());
    active_end(nullptr, message.section(u'\n', 0, 0).toStdString().c_str());
    std::_Exit(0);  // `end` does not return; Qt would abort if this did
  }
  if (held_warnings && context.category && std::strcmp(context.category, kPluginCategory) == 0) {
    held_warnings->append(message);
    return;
  }
  next_handler(type, context, message);
}

}  // namespace

void StartPlatform(EndWithoutWindowFunction end, const std::function<void()>& make_application) {
  QStringList held;
  active_end = end;
  held_warnings = &held;
  next_handler = qInstallMessageHandler(&HandleMessage);
  struct Restore {
    ~Restore() {
      qInstallMessageHandler(next_handler);
      held_warnings = nullptr;
    }
  } restore;
  make_application();
  held_warnings = nullptr;
  for (const QString& warning : held)
    QMessageLogger(nullptr, 0, nullptr, kPluginCategory).warning().noquote() << warning;
}

}  // namespace ui
