import { useRightClickHandler } from "../../../services/nativeInput";
import { openInboxContextMenu, type RightClickContext } from "./inboxContextMenu";

/** The window-wide right-click: a menu for the row, folder or account under the pointer. */
export function useInboxContextMenu(context: RightClickContext): void {
  useRightClickHandler((x, y) => {
    openInboxContextMenu(x, y, context).catch((error: unknown) =>
      console.warn("[inbox-shell] building the context menu failed:", error),
    );
  });
}
