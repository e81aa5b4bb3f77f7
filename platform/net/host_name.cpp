/*
 * Gives this machine's host name as Qt reports it, as UTF-8 text.
 */
#include "platform/net/host_name.h"

#include <QHostInfo>

namespace hall {

Text local_host_name() { return Text::from_utf8(QHostInfo::localHostName().toStdString()); }

}  // namespace hall
