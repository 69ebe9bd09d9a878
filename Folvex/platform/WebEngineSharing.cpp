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
    // As the attribute does at start: later contexts share with this one, and the context is
    // kept even when it could not be made (no OpenGL), which tells the engine to draw in software.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace WebEngineSharing
