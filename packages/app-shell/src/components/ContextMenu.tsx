import { useLayoutEffect, useRef, useState, type ReactNode } from "react";

import { useTheme } from "@corvanta/ui/theme";

import type { ContextMenuEntry, ContextMenuItem, ContextMenuState } from "../stores/inbox/uiTypes";
import { useInboxStore } from "../stores/inboxStore";
import {
  CONTEXT_MENU_MARGIN,
  CONTEXT_MENU_MIN_WIDTH,
  contextMenuScrollMaxHeight,
  placeContextMenu,
} from "./contextMenuPlacement";
import { useShortcut, useShortcutScope } from "../shortcuts/useCommand";
import { moveMenuFocus, type MenuFocusMove } from "./menuKeyboard";
import { ActionMenuRow, ActionMenuSeparator, FloatingSurface, OverlayHost } from "./OverlayHost";

const isItem = (entry: ContextMenuEntry): entry is ContextMenuItem => entry.kind !== "separator";

function useWindowSize() {
  const [size, setSize] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useLayoutEffect(() => {
    const update = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener("resize", update);
    return () => window.removeEventListener("resize", update);
  }, []);
  return size;
}

/** The store's floating menu at the point it was opened, kept inside the window. */
export function ContextMenu() {
  const menu = useInboxStore((state) => state.contextMenu);
  const close = useInboxStore((state) => state.closeContextMenu);
  const theme = useTheme();
  const windowSize = useWindowSize();
  const surface = useRef<HTMLDivElement>(null);
  // The size measured for one menu; another menu starts unmeasured.
  const [measurement, setMeasurement] = useState<{
    of: ContextMenuState;
    width: number;
    height: number;
  } | null>(null);
  const measured = measurement && measurement.of === menu ? measurement : null;
  useLayoutEffect(() => {
    const element = surface.current;
    if (!menu || !element) return;
    element.querySelector<HTMLElement>('[role^="menuitem"]:not([disabled])')?.focus();
    const size = { of: menu, width: element.offsetWidth, height: element.offsetHeight };
    const frame = requestAnimationFrame(() => setMeasurement(size));
    return () => cancelAnimationFrame(frame);
  }, [menu]);

  // The arrows reach the page as shortcuts; while the menu is open they move through it, not the list.
  const open = menu !== null;
  useShortcutScope("context-menu", open);
  const arrow = (move: MenuFocusMove) => () =>
    moveMenuFocus(document.querySelector<HTMLElement>("[data-context-menu]"), move);
  const keys = { scope: "context-menu", priority: 1_000, allowInInputs: true, when: () => open };
  useShortcut("down", arrow("down"), keys);
  useShortcut("up", arrow("up"), keys);
  useShortcut("home", arrow("home"), keys);
  useShortcut("end", arrow("end"), keys);

  if (!menu) return null;
  const { left, top } = placeContextMenu({
    x: menu.x,
    y: menu.y,
    window: windowSize,
    menu: { width: measured?.width ?? null, height: measured?.height ?? null },
  });
  const gutter = menu.items.some((entry) => isItem(entry) && entry.icon !== undefined);
  const choose = (item: ContextMenuItem) => {
    close();
    item.onSelect();
  };

  return (
    <OverlayHost onDismiss={close} zIndex={1100} accessibilityLabel="Close menu">
      <div
        ref={surface}
        data-context-menu
        style={{ position: "fixed", left, top, minWidth: CONTEXT_MENU_MIN_WIDTH }}
      >
        <FloatingSurface
          role="menu"
          style={{
            maxHeight: contextMenuScrollMaxHeight(windowSize.height, CONTEXT_MENU_MARGIN),
            overflowY: "auto",
          }}
        >
          {menu.items.map((entry, index) =>
            isItem(entry) ? (
              <ActionMenuRow
                key={`${index}:${entry.label}`}
                label={entry.label}
                onPress={() => choose(entry)}
                icon={
                  entry.icon
                    ? (entry.icon(entry.destructive ? theme.colors.danger : theme.colors.text2) as ReactNode)
                    : undefined
                }
                showIconGutter={gutter}
                shortcut={entry.shortcut}
                destructive={entry.destructive}
                disabled={entry.disabled}
                checked={entry.checked}
                trailing={entry.checked ? <span style={{ color: theme.colors.accent }}>✓</span> : undefined}
              />
            ) : (
              <ActionMenuSeparator key={`${index}:separator`} />
            ),
          )}
        </FloatingSurface>
      </div>
    </OverlayHost>
  );
}
