import { isEditableTarget } from "@corvanta/app-shell/lib/editableTarget";

/** Where the web view's own menu stays, so that Copy works. */
function keepsWebViewMenu(target: EventTarget | null): boolean {
  return (
    isEditableTarget(target) ||
    (target instanceof Element && target.closest('[data-selectable="true"]') !== null)
  );
}

/**
 * Hides the web view's developer affordances in release builds: its context
 * menu (Reload, Inspect) where no component showed its own, and the F5 reload.
 * Answers the function that removes the guard.
 */
export function installReleaseGuard(doc: Document): () => void {
  // Bubble phase: a component that handled the event has prevented it by now.
  const contextMenu = (event: MouseEvent) => {
    if (!event.defaultPrevented && !keepsWebViewMenu(event.target)) event.preventDefault();
  };
  const keyDown = (event: KeyboardEvent) => {
    const modified = event.ctrlKey || event.metaKey || event.altKey || event.shiftKey;
    if (event.key === "F5" && !modified) event.preventDefault();
  };
  doc.addEventListener("contextmenu", contextMenu);
  doc.addEventListener("keydown", keyDown, { capture: true });
  return () => {
    doc.removeEventListener("contextmenu", contextMenu);
    doc.removeEventListener("keydown", keyDown, { capture: true });
  };
}
