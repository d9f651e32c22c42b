import { useTheme } from "@corvanta/ui/theme";

import { DRAG_REGION } from "../../../lib/dragRegion";
import { composeOf } from "../../../shells/inbox/shellStore";
import { useInboxStore } from "../../../stores/inboxStore";
import { GlobalSearchPill } from "../GlobalSearch/GlobalSearchPill";
import {
  DESKTOP_TITLE_BAR_HEIGHT,
  isDesktopWindowsShell,
  leftColumnWidth,
  rightColumnPadding,
  SEARCH_SLOT_GAP,
  SEARCH_SLOT_LEFT,
  SEARCH_SLOT_WIDTH,
} from "./layoutConstants";
import { SidebarTitleBarControls } from "./SidebarTitleBarControls";
import { SignInUpsellBanner } from "./SignInUpsellBanner";
import { shouldRenderRightClusterSyncIndicator } from "./syncIndicatorModel";
import { SyncIndicator } from "./SyncIndicator";
import { useAnnounceTitleBarControls } from "./titleBarControlsPresence";

/** The bar across the window above the banners and panes; on Windows also the window's drag area. */
export function TopBar() {
  const theme = useTheme();
  const collapsed = useInboxStore((state) => state.sidebarCollapsed);
  const sidebarWidth = useInboxStore((state) => state.sidebarWidth);
  const composing = useInboxStore((state) => composeOf(state) !== null);
  const windowsChrome = isDesktopWindowsShell();
  // The add-account overlay covers the whole window, the bar included.
  const covered = useInboxStore((state) => state.showAddAccount);
  useAnnounceTitleBarControls(windowsChrome && !covered);
  const upsellSideRoom =
    leftColumnWidth(collapsed, sidebarWidth) + SEARCH_SLOT_LEFT + SEARCH_SLOT_WIDTH + SEARCH_SLOT_GAP;

  return (
    <header
      aria-label="Top bar"
      style={{
        position: "relative",
        flexShrink: 0,
        height: DESKTOP_TITLE_BAR_HEIGHT,
        display: "flex",
        flexDirection: "row",
        background: theme.colors.topbarBg,
      }}
    >
      <div
        {...DRAG_REGION}
        style={{
          width: leftColumnWidth(collapsed, sidebarWidth),
          flexShrink: 0,
          display: "flex",
          alignItems: "center",
          paddingLeft: 12,
          boxSizing: "border-box",
        }}
      >
        {windowsChrome ? null : <SidebarTitleBarControls />}
      </div>
      <div
        {...DRAG_REGION}
        style={{
          flex: 1,
          minWidth: 0,
          display: "flex",
          alignItems: "center",
          gap: SEARCH_SLOT_GAP,
          paddingLeft: SEARCH_SLOT_LEFT,
          paddingRight: rightColumnPadding(),
        }}
      >
        <div style={{ width: SEARCH_SLOT_WIDTH, flexShrink: 0 }}>
          <GlobalSearchPill />
        </div>
        <div style={{ flex: 1 }} />
        {shouldRenderRightClusterSyncIndicator("desktop", composing) ? <SyncIndicator /> : null}
      </div>
      {/* Centred on the window while there is room; in a narrow window it keeps to the right of
          the search field (equal room kept on both sides, so the middle stays the window's). */}
      <div
        style={{
          position: "absolute",
          inset: 0,
          display: "flex",
          alignItems: "center",
          paddingLeft: upsellSideRoom,
          paddingRight: upsellSideRoom,
          pointerEvents: "none",
        }}
      >
        <div style={{ flex: "1 1 0" }} />
        <div style={{ flexShrink: 0 }}>
          <SignInUpsellBanner />
        </div>
        <div style={{ flex: "1 1 0" }} />
      </div>
    </header>
  );
}
