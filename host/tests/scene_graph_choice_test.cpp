#include "lib/scene_graph_choice.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

struct RendererCase {
  const char* renderer;
  bool software;
};

class SoftwareGlRenderer : public ::testing::TestWithParam<RendererCase> {};

TEST_P(SoftwareGlRenderer, TellsCpuRasterisersFromGpus) {
  EXPECT_EQ(is_software_gl_renderer(GetParam().renderer), GetParam().software);
}

INSTANTIATE_TEST_SUITE_P(
    Renderers, SoftwareGlRenderer,
    ::testing::Values(RendererCase{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                      RendererCase{"LLVMPIPE (LLVM 19.1.7, 128 bits)", true},
                      RendererCase{"softpipe", true}, RendererCase{"Software Rasterizer", true},
                      RendererCase{"Mesa DRI swrast", true},
                      RendererCase{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                      RendererCase{"AMD Radeon RX 6700 XT (radeonsi, navi22, LLVM 15.0.7)", false},
                      RendererCase{"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
                      RendererCase{"virgl (Mesa)", false},
                      // No context to ask: nothing is known, so the default stays.
                      RendererCase{"", false}));

}  // namespace
}  // namespace corvanta
