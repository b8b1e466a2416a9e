/*
 * Overwrites an X11 window's name properties with zero-length values by talking to the server
 * through xcb directly; built without RAVNEL_HAVE_XCB, it does nothing.
 */
#include "platform/qt/window_title.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef RAVNEL_HAVE_XCB
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdlib>
#include <cstring>
#endif

namespace ravnel {

#ifdef RAVNEL_HAVE_XCB
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  // Blocks until the server answers; a failed request gives a null reply and so XCB_ATOM_NONE,
  // which the caller's loop skips.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t found = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);  // xcb hands out malloc'ed replies
  return found;
}

}  // namespace
#endif

void clearWindowSystemName(QWidget* window) {
#ifdef RAVNEL_HAVE_XCB
  // The created test has to come before winId(), which would otherwise make Qt create a native
  // window.
  if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->testAttribute(Qt::WA_WState_Created)) return;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  // Both the modern name and the old one, which Qt writes from the bare title (already empty).
  const xcb_atom_t names[] = {atom(connection, "_NET_WM_NAME"), XCB_ATOM_WM_NAME};
  // Paired with names by index: the modern name takes UTF-8, the old one STRING.
  const xcb_atom_t types[] = {atom(connection, "UTF8_STRING"), XCB_ATOM_STRING};
  for (int i = 0; i < 2; ++i)
    if (names[i] != XCB_ATOM_NONE && types[i] != XCB_ATOM_NONE)
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, names[i], types[i], 8, 0, nullptr);
  // xcb only queues the changes; without the flush they could sit in its buffer.
  xcb_flush(connection);
#else
  (void)window;
#endif
}

}  // namespace ravnel
