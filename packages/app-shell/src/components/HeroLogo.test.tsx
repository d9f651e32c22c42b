// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { ThemeProvider, type ThemeMode } from "@corvanta/ui/theme";

import { HeroLogo } from "./HeroLogo";

const dom = reactRootPerTest();

describe("HeroLogo", () => {
  it.each<[ThemeMode, string, string]>([
    ["light", "symbol-light.png", "mark-light.png"],
    ["dark", "symbol-dark.png", "mark-dark.png"],
  ])("in %s mode shows %s and %s, hidden from assistive technology", (mode, symbol, mark) => {
    act(() =>
      dom.root.render(
        <ThemeProvider mode={mode} variant="default">
          <HeroLogo
            symbol={{ light: "symbol-light.png", dark: "symbol-dark.png" }}
            wordmark={{ light: "mark-light.png", dark: "mark-dark.png" }}
          />
        </ThemeProvider>,
      ),
    );
    const images = [...dom.container.querySelectorAll("img")];
    expect(images.map((image) => [image.getAttribute("src"), image.width, image.height])).toEqual([
      [symbol, 72, 72],
      [mark, 191, 56],
    ]);
    expect(images[0]?.closest('[aria-hidden="true"]')).not.toBeNull();
  });
});
