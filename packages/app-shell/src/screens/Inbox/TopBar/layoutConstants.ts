import { getPlatformCapabilityReport } from "@corvanta/core/platform/capabilities";

import { COLLAPSED_SIDEBAR_WIDTH } from "../../../shells/inboxLayout";

export { TITLEBAR_SAFE_TOP } from "../../../lib/windowChrome";

/** Gap between the window's left edge and the sidebar card. */
export const SIDEBAR_LEFT_GUTTER = 8;
/** Height of the host's own title bar, which this bar doubles as. */
export const DESKTOP_TITLE_BAR_HEIGHT = 44;
/** Size of one title-bar control, and the gap between two. */
export const CONTROL_SIZE = 28;
export const CONTROL_GAP = 8;
/** Top offset that centres the controls in the title bar. */
export const DESKTOP_TITLE_BAR_CLUSTER_TOP = (DESKTOP_TITLE_BAR_HEIGHT - CONTROL_SIZE) / 2;
export const WINDOWS_CAPTION_BUTTON_W = 47;
/** The three caption buttons' room at the right end. */
export const WINDOWS_CAPTION_SAFE_RIGHT = 3 * WINDOWS_CAPTION_BUTTON_W;
/** Room kept at the right for the account avatar corner. */
export const DESKTOP_ACCOUNT_AVATAR_GUTTER = 64;
/** The search field's fixed slot, its room from the left column and the gap after it. */
export const SEARCH_SLOT_WIDTH = 240;
export const SEARCH_SLOT_LEFT = 10;
export const SEARCH_SLOT_GAP = 12;

export interface DesktopTopBarLayout {
  height: number;
  /** The bar takes its own row above the banners and panes, rather than lying over them. */
  overlaysContent: boolean;
}

export function getDesktopTopBarLayout(): DesktopTopBarLayout {
  return { height: DESKTOP_TITLE_BAR_HEIGHT, overlaysContent: false };
}

/**
 * Inside the desktop host on Windows, from the platform's registered
 * description: the user agent names the engine's own system, which is not
 * always the one the window layout is made for.
 */
export function isDesktopWindowsShell(): boolean {
  const report = getPlatformCapabilityReport();
  return report?.platform === "windows" && report.shell === "desktop";
}

/** Width of the bar's left column: over the sidebar, plus its gutter. */
export function leftColumnWidth(sidebarCollapsed: boolean, sidebarWidth: number): number {
  return (sidebarCollapsed ? COLLAPSED_SIDEBAR_WIDTH : sidebarWidth) + SIDEBAR_LEFT_GUTTER;
}

export const rightColumnPadding = () => Math.max(WINDOWS_CAPTION_SAFE_RIGHT, DESKTOP_ACCOUNT_AVATAR_GUTTER);
