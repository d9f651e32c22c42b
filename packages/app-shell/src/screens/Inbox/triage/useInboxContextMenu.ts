import { useEffect, useRef } from "react";

import { isEditableTarget } from "../../../lib/editableTarget";
import { useRightClickHandler } from "../../../services/nativeInput";
import { openInboxContextMenu, type RightClickContext } from "./inboxContextMenu";

/** Text fields and selectable text keep the web view's own menu, so Copy works there. */
const keepsOwnMenu = (target: EventTarget | null) =>
  isEditableTarget(target) ||
  (target instanceof Element && target.closest('[data-selectable="true"]') !== null);

/**
 * The window-wide right-click: a menu for the row, folder or account under
 * the pointer. Right clicks come from the platform's native input where it has
 * one, and from the document's context-menu events on the desktop.
 */
export function useInboxContextMenu(context: RightClickContext): void {
  const latest = useRef(context);
  useEffect(() => {
    latest.current = context;
  });
  const open = (x: number, y: number) => {
    openInboxContextMenu(x, y, latest.current).catch((error: unknown) =>
      console.warn("[inbox-shell] building the context menu failed:", error),
    );
  };
  useRightClickHandler(open);
  useEffect(() => {
    // Capture phase: the release guard prevents the web view's menu in the bubble phase.
    const onContextMenu = (event: MouseEvent) => {
      if (keepsOwnMenu(event.target)) return;
      event.preventDefault();
      openInboxContextMenu(event.clientX, event.clientY, latest.current).catch((error: unknown) =>
        console.warn("[inbox-shell] building the context menu failed:", error),
      );
    };
    document.addEventListener("contextmenu", onContextMenu, true);
    return () => document.removeEventListener("contextmenu", onContextMenu, true);
  }, []);
}
