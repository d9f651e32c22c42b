export type MenuFocusMove = "down" | "up" | "home" | "end";

const ITEMS = '[role="menuitem"]:not([disabled]), [role="menuitemcheckbox"]:not([disabled])';

/** Moves the focus between the enabled items of a menu, wrapping at both ends. */
export function moveMenuFocus(menu: HTMLElement | null, move: MenuFocusMove): void {
  const items = menu ? [...menu.querySelectorAll<HTMLElement>(ITEMS)] : [];
  if (items.length === 0) return;
  const current = items.indexOf(document.activeElement as HTMLElement);
  const next =
    move === "home"
      ? 0
      : move === "end"
        ? items.length - 1
        : move === "down"
          ? (current + 1) % items.length
          : (current - 1 + items.length) % items.length;
  items[next]?.focus();
}
