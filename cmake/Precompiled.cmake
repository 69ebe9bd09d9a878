# Nearly every unit includes the same standard and Qt headers, some hundred thousand lines before
# a line of its own: each target that compiles many units parses them once, into a precompiled
# header, and small targets built with the same flags use another target's. The lists hold only
# headers that rarely change, as a change to any of them rebuilds every unit of the target.
#
# A precompiled header is included first in every unit, so it hides a missing include: build
# once with -DFOLVEX_PCH=OFF after moving includes around. The engine's public headers are checked
# on their own by QBPDFKitPublicHeadersAlone, which never uses one.
option(FOLVEX_PCH "Precompile the standard, Qt and engine headers most units include" ON)

set(FOLVEX_PCH_STANDARD <algorithm> <array> <atomic> <functional> <map> <memory> <mutex> <optional>
  <set> <span> <utility> <variant> <vector>)
set(FOLVEX_PCH_QT_CORE <QByteArray> <QByteArrayView> <QDateTime> <QHash> <QList> <QMap> <QString>
  <QStringList> <QUrl> <QVariant> <QVariantMap>)
set(FOLVEX_PCH_QT_GUI <QColor> <QFont> <QImage> <QPointF> <QRectF> <QSizeF> <QTransform>)
# The engine's public headers that most of its own units include, and the two that its tests and
# the application include besides (the engine's own units reach its documents and pages less).
set(FOLVEX_PCH_ENGINE_OBJECTS <QBPDFKit/support/QBPDFKitExport.h> <QBPDFKit/support/Diagnostic.h>
  <QBPDFKit/support/Range.h> <QBPDFKit/objects/QBPDFObjectTypes.h> <QBPDFKit/objects/QBPDFObject.h>
  <QBPDFKit/objects/ObjectContainer.h> <QBPDFKit/objects/QBPDFObjectDictionary.h>
  <QBPDFKit/objects/QBPDFObjectArray.h>)
set(FOLVEX_PCH_ENGINE_DOCUMENT <QBPDFKit/document/QBPDFDocument.h> <QBPDFKit/page/QBPDFPage.h>)
# What the application's widget-free layers add; the engine's notification centre stays out, so
# that a search for its include finds every user.
set(FOLVEX_PCH_APP_CORE <QObject> <QPainter> <QPainterPath> <QTimer> <QBPDFKit/support/UndoManager.h>)
set(FOLVEX_PCH_APP_WIDGETS <QWidget> <QDialog> <QLabel> <QLayout> <QMessageBox> <QPointer>
  <QPushButton> <QVBoxLayout>)

# The lists each kind of target precompiles.
set(FOLVEX_PCH_QT ${FOLVEX_PCH_STANDARD} ${FOLVEX_PCH_QT_CORE} ${FOLVEX_PCH_QT_GUI})
set(FOLVEX_PCH_ENGINE ${FOLVEX_PCH_QT} ${FOLVEX_PCH_ENGINE_OBJECTS})
set(FOLVEX_PCH_ENGINE_USER ${FOLVEX_PCH_ENGINE} ${FOLVEX_PCH_ENGINE_DOCUMENT})
set(FOLVEX_PCH_APP ${FOLVEX_PCH_ENGINE_USER} ${FOLVEX_PCH_APP_CORE})
set(FOLVEX_PCH_APP_UI ${FOLVEX_PCH_APP} ${FOLVEX_PCH_APP_WIDGETS})
set(FOLVEX_PCH_TESTS <gtest/gtest.h>)

# Precompiles HEADERS for TARGET.
function(folvex_precompile_headers target)
  if(FOLVEX_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# TARGETS use DONOR's precompiled header, so that programs of one or two units need none of their
# own. They must be compiled with the same options and define at least the donor's macros (GCC
# skips the header otherwise, with an -Winvalid-pch warning: a library's NAME_EXPORTS, Qt Test's
# or a test suite's paths rule it out), and they see every header it holds.
function(folvex_reuse_precompiled_headers donor)
  if(FOLVEX_PCH)
    foreach(target IN LISTS ARGN)
      target_precompile_headers(${target} REUSE_FROM ${donor})
    endforeach()
  endif()
endfunction()
