/*
 * Reads an X display from outside the program under test, each call on its own short Xlib
 * connection that is opened on the named display and closed before returning, so nothing is shared
 * between calls. The screen is copied pixel by pixel from the root window into a Qt image, and
 * window properties are read by window id. A display that does not open yields a null image or an
 * empty list, never an error.
 */
#include "XScreen.h"

// After Qt's headers: Xlib defines macros (Bool, Status, None) that clash with them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kestu::test {

QImage grabScreen(const QByteArray &display)
{
    Display *connection = XOpenDisplay(display.constData());
    if (!connection)
        return {};
    const Window root = DefaultRootWindow(connection);
    XWindowAttributes attributes;
    XGetWindowAttributes(connection, root, &attributes);
    // Takes the root window's full size in ZPixmap form; a null XImage leaves image null, the same
    // result as a display that did not open.
    XImage *shot = XGetImage(connection, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    QImage image;
    if (shot) {
        image = QImage(attributes.width, attributes.height, QImage::Format_RGB32);
        for (int y = 0; y < attributes.height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            // OR-ing in 0xff000000 sets the alpha byte that Format_RGB32 expects to be 0xff.
            for (int x = 0; x < attributes.width; ++x)
                line[x] = 0xff000000u | quint32(XGetPixel(shot, x, y));
        }
        // Frees the XImage and its pixels; image already holds its own copy.
        XDestroyImage(shot);
    }
    XCloseDisplay(connection);
    return image;
}

bool displayAnswers(const QByteArray &display)
{
    // The connection is opened only to see whether it opens, then closed at once.
    Display *connection = XOpenDisplay(display.constData());
    if (connection)
        XCloseDisplay(connection);
    return connection != nullptr;
}

QStringList windowClass(const QByteArray &display, unsigned long window)
{
    Display *connection = XOpenDisplay(display.constData());
    if (!connection)
        return {};
    QStringList names;
    XClassHint hint{};
    // On success both strings are filled and must be released with XFree; without WM_CLASS the
    // list stays empty.
    if (XGetClassHint(connection, window, &hint)) {
        names = {QString::fromLocal8Bit(hint.res_name), QString::fromLocal8Bit(hint.res_class)};
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    XCloseDisplay(connection);
    return names;
}

QList<QSize> windowIconSizes(const QByteArray &display, unsigned long window)
{
    Display *connection = XOpenDisplay(display.constData());
    if (!connection)
        return {};
    QList<QSize> sizes;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char *data = nullptr;
    const Atom icon = XInternAtom(connection, "_NET_WM_ICON", False);
    // The length counts 32-bit units from offset 0, and the property is not deleted; another type
    // or format gives no sizes.
    if (XGetWindowProperty(connection, window, icon, 0, 16 * 1024 * 1024, False, XA_CARDINAL, &type, &format, &count,
                           &left, &data) == Success
        && data && format == 32) {
        // Width, height, then width × height pixels, one after the other; 32-bit items
        // come as longs.
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        // Each step skips one header and its pixels: a 16×16 then a 32×32 picture make count
        // 2+256+2+1024 = 1284, visiting at 0 and 258; fewer than two items left ends the walk.
        for (unsigned long at = 0; at + 2 <= count;) {
            const unsigned long width = items[at];
            const unsigned long height = items[at + 1];
            sizes.append(QSize(int(width), int(height)));
            at += 2 + width * height;
        }
    }
    // Data can be allocated even when the format check fails, so it is freed outside the success
    // branch.
    if (data)
        XFree(data);
    XCloseDisplay(connection);
    return sizes;
}

} // namespace kestu::test
