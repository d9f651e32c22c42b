import { useEffect, type CSSProperties, type ReactNode } from "react";

import { NOT_A_DRAG_REGION } from "@corvanta/app-shell/lib/dragRegion";
import {
  DESKTOP_TITLE_BAR_CLUSTER_TOP,
  SIDEBAR_LEFT_GUTTER,
} from "@corvanta/app-shell/screens/Inbox/TopBar/layoutConstants";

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

const leadingCluster: CSSProperties = {
  position: "fixed",
  top: DESKTOP_TITLE_BAR_CLUSTER_TOP,
  left: SIDEBAR_LEFT_GUTTER + 4,
  zIndex: 10000,
};

export interface WindowsTitleBarProps {
  /** The theme's colours; until the theme system renders the chrome, the start-up palette. */
  colors?: CaptionColors;
  /** Controls drawn at the bar's left end (the sidebar toggle and compose button in the inbox). */
  leading?: ReactNode;
}

/**
 * The window's own caption buttons, since it has no system title bar, and
 * the handling of the drag regions that the page marks.
 */
export function WindowsTitleBar({ colors, leading }: WindowsTitleBarProps) {
  const captionColors = colors ?? resolvePreProviderWebTheme();
  const { maximized, refresh } = useWindowMaximized(windowControls.isMaximized);

  useEffect(() => installWindowDragRegion(document), []);

  const toggleMaximize = () =>
    // Read back after the toggle too: a window that cannot change size sends no resize.
    runWindowOperation("toggle_maximize", () => windowControls.toggleMaximize().finally(refresh));

  return (
    <>
      {leading ? (
        <div style={leadingCluster} {...NOT_A_DRAG_REGION}>
          {leading}
        </div>
      ) : null}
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
    </>
  );
}
