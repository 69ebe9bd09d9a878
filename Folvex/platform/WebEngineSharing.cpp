#include "platform/WebEngineSharing.h"

#include <QGuiApplication>
#include <QOpenGLContext>

// QtGui's own setter of the shared context, which Qt::AA_ShareOpenGLContexts calls when the
// application starts; exported by QtGui, declared in its private headers only.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace WebEngineSharing {

void prepare()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || QOpenGLContext::globalShareContext())
        return;
    // What the web engine looks for before it draws; set now it only makes later contexts share.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    // Without OpenGL the web engine draws in software, as it did when the attribute was set at start.
    if (!context->create()) {
        delete context;
        return;
    }
    qt_gl_set_global_share_context(context);
}

} // namespace WebEngineSharing
