/*
 * Looks up the built-in pictures in Qt's resource system, registering the resource on the first
 * call. An icon gets the 16 and 32 pixel files of that name that exist, so a name with neither
 * gives a null icon.
 */
#include "platform/ui/pictures.h"

#include <QFile>
#include <QPixmap>

// Outside any namespace, as Qt's macro requires.
static void load_built_in_pictures() { Q_INIT_RESOURCE(hall_pictures); }

namespace hall::ui {

QIcon picture_icon(const std::string& name) {
  // A function-local static runs its initializer once only, even across threads.
  static const bool loaded = (load_built_in_pictures(), true);
  (void)loaded;
  QIcon icon;
  if (name.empty()) return icon;
  for (const char* size : {"16", "32"}) {
    QString file = QString(":/pictures/%1/%2.png").arg(size, QString::fromStdString(name));
    if (QFile::exists(file)) icon.addFile(file);
  }
  return icon;
}

bool has_picture(const std::string& name) { return !picture_icon(name).isNull(); }

QIcon icon_from_bytes(const Bytes& bytes) {
  QPixmap pm;
  // loadFromData works out the format from the bytes themselves.
  pm.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), uint(bytes.size()));
  return pm.isNull() ? QIcon() : QIcon(pm);
}

}  // namespace hall::ui
