/** True for a text field, a select or editable content: where keys type. */
export function isEditableTarget(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target.matches("input, textarea, select")) return true;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  // The nearest contenteditable attribute decides, as the engine itself does.
  const owner = target.closest("[contenteditable]");
  return owner !== null && owner.getAttribute("contenteditable") !== "false";
}
