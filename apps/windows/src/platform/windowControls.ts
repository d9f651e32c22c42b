import { invoke } from "@corvanta/desktop-shared/platform/shell";

/** The host's operations on the calling window. */
export const windowControls = {
  minimize: () => invoke<null>("plugin:window|minimize"),
  toggleMaximize: () => invoke<null>("plugin:window|toggle_maximize"),
  /** Asks the window to close; the main window hides to the tray. */
  close: () => invoke<null>("plugin:window|close"),
  isMaximized: () => invoke<boolean>("plugin:window|is_maximized"),
  /** Hands the pointer to the system, which moves the window until release. */
  startDragging: () => invoke<null>("plugin:window|start_dragging"),
  hide: () => invoke<null>("plugin:window|hide"),
};

/** Runs a window operation whose failure the user can only retry: it is logged, never thrown. */
export function runWindowOperation(name: string, operation: () => Promise<unknown>): void {
  operation().catch((error: unknown) => console.warn(`[window] ${name} failed:`, error));
}
