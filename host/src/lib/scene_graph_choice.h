#pragma once

#include <string_view>

namespace corvanta {

// True when an OpenGL renderer string names a rasteriser that runs on the CPU
// (Mesa's llvmpipe, softpipe or swrast), where there is no GPU to hand frames to.
bool is_software_gl_renderer(std::string_view renderer);

// Where OpenGL itself runs on the CPU, draws the windows' scene graph with
// Qt's raster backend instead: every frame the page paints is otherwise
// uploaded as a fresh texture into the CPU rasteriser on the main thread, the
// thread that also answers the page's calls. A GPU keeps the OpenGL default,
// and a backend the user chose (QT_QUICK_BACKEND) is left alone. Call after
// the application object exists and before any window is created.
void prefer_raster_scene_graph_on_software_gl();

}  // namespace corvanta
