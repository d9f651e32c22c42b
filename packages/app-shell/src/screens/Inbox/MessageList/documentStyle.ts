import { useInsertionEffect } from "react";

/**
 * Keeps `css` in one style element of the document's head, named by `sheet`,
 * for the rest of the page's life. A style element mounted with a component
 * makes the engine restyle the whole document each time it is inserted or
 * removed: a list that mounts again (another folder, another view) would pay
 * that on every open. The element is only rewritten when its text changes
 * (a new theme).
 */
export function useDocumentStyle(sheet: string, css: string): void {
  useInsertionEffect(() => {
    let element = document.head.querySelector<HTMLStyleElement>(`style[data-sheet="${sheet}"]`);
    if (!element) {
      element = document.createElement("style");
      element.dataset.sheet = sheet;
      document.head.append(element);
    }
    if (element.textContent !== css) element.textContent = css;
  }, [sheet, css]);
}
