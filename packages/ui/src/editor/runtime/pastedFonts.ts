/**
 * Pasted text keeps its emphasis and colours but not the font family and size
 * of the application it came from, so it matches the rest of the message.
 */
export function stripPastedFonts(root: ParentNode): void {
  for (const element of Array.from(root.querySelectorAll<HTMLElement>("[style], font"))) {
    element.style?.removeProperty("font-family");
    element.style?.removeProperty("font-size");
    if (element.getAttribute("style") === "") element.removeAttribute("style");
    if (element.tagName === "FONT") {
      element.removeAttribute("face");
      element.removeAttribute("size");
    }
  }
}
