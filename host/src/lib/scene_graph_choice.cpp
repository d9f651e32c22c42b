#include "scene_graph_choice.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace corvanta {

namespace {

// The renderer of the context every window shares; empty when there is none.
std::string shared_context_renderer() {
  QOpenGLContext* shared = QOpenGLContext::globalShareContext();
  if (!shared) return {};
  QOffscreenSurface surface;
  surface.setFormat(shared->format());
  surface.create();
  if (!surface.isValid() || !shared->makeCurrent(&surface)) return {};
  const auto* name = reinterpret_cast<const char*>(shared->functions()->glGetString(GL_RENDERER));
  std::string renderer = name ? name : "";
  shared->doneCurrent();
  return renderer;
}

}  // namespace

void prefer_raster_scene_graph_on_software_gl() {
  if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) return;
  if (!is_software_gl_renderer(shared_context_renderer())) return;
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace corvanta
