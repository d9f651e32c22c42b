import { useEffect, type CSSProperties } from "react";

import { NOT_A_DRAG_REGION } from "@corvanta/app-shell/lib/dragRegion";

import { resolvePreProviderWebTheme } from "../../lib/preProviderTheme";
import { runWindowOperation, windowControls } from "../windowControls";
import { installWindowDragRegion } from "../windowDragRegion";

import { CaptionButton, type CaptionColors } from "./CaptionButton";
import { GLYPH } from "./captionGlyph";
import { useWindowMaximized } from "./useWindowMaximized";

const cluster: CSSProperties = {
  position: "fixed",
  top: 0,
  right: 0,
  zIndex: 10000,
  display: "flex",
  flexDirection: "row",
  userSelect: "none",
};

export interface WindowsTitleBarProps {
  /** The theme's colours; until the theme system renders the chrome, the start-up palette. */
  colors?: CaptionColors;
}

/**
 * The window's own caption buttons, since it has no system title bar, and
 * the handling of the drag regions that the page marks.
 */
export function WindowsTitleBar({ colors }: WindowsTitleBarProps) {
  const captionColors = colors ?? resolvePreProviderWebTheme();
  const { maximized, refresh } = useWindowMaximized(windowControls.isMaximized);

  useEffect(() => installWindowDragRegion(document), []);

  const toggleMaximize = () =>
    // Read back after the toggle too: a window that cannot change size sends no resize.
    runWindowOperation("toggle_maximize", () => windowControls.toggleMaximize().finally(refresh));

  return (
    <div style={cluster} {...NOT_A_DRAG_REGION}>
      <CaptionButton
        label="Minimize"
        glyph={GLYPH.minimize}
        colors={captionColors}
        onPress={() => runWindowOperation("minimize", windowControls.minimize)}
      />
      <CaptionButton
        label={maximized ? "Restore" : "Maximize"}
        glyph={maximized ? GLYPH.restore : GLYPH.maximize}
        colors={captionColors}
        onPress={toggleMaximize}
      />
      <CaptionButton
        label="Close"
        glyph={GLYPH.close}
        colors={captionColors}
        destructive
        onPress={() => runWindowOperation("close", windowControls.close)}
      />
    </div>
  );
}
