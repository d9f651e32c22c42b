import { useLayoutEffect, useRef, type ReactNode } from "react";

import { FloatingSurface, OverlayHost } from "../../../components";
import { useRestoreFocus } from "./useRestoreFocus";

export interface AnchorBox {
  left: number;
  right: number;
  bottom: number;
}

export const anchorOf = (element: HTMLElement): AnchorBox => {
  const box = element.getBoundingClientRect();
  return { left: box.left, right: box.right, bottom: box.bottom };
};

const EDGE = 8;
const GAP = 4;

/** Right-aligned under the anchor, never closer than 8 px to the window's left edge. */
export function popoverLeft(anchor: AnchorBox, width: number): number {
  return Math.max(EDGE, anchor.right - width);
}

export interface AnchoredPopoverProps {
  anchor: AnchorBox;
  width: number;
  role: "menu" | "dialog";
  label: string;
  onClose: () => void;
  maxHeight?: number;
  children: ReactNode;
}

/**
 * A menu or popover under its button. It takes focus when it opens (its first
 * control), closes on Escape or a click outside, and hands focus back to
 * whatever had it before.
 */
export function AnchoredPopover({
  anchor,
  width,
  role,
  label,
  onClose,
  maxHeight,
  children,
}: AnchoredPopoverProps) {
  const surface = useRef<HTMLDivElement>(null);
  useRestoreFocus();
  useLayoutEffect(() => {
    const first = surface.current?.querySelector<HTMLElement>(
      "input, button:not([disabled]), [tabindex]:not([tabindex='-1'])",
    );
    first?.focus();
  }, []);
  const onKeyDown = (event: React.KeyboardEvent) => {
    if (role !== "menu" || (event.key !== "ArrowDown" && event.key !== "ArrowUp")) return;
    const items = [
      ...(surface.current?.querySelectorAll<HTMLElement>("[role=menuitem]:not([disabled])") ?? []),
    ];
    if (items.length === 0) return;
    event.preventDefault();
    const at = items.indexOf(document.activeElement as HTMLElement);
    const step = event.key === "ArrowDown" ? 1 : -1;
    items[(at + step + items.length) % items.length]?.focus();
  };
  return (
    <OverlayHost onDismiss={onClose} accessibilityLabel={`Close ${label}`}>
      <div
        ref={surface}
        onKeyDown={onKeyDown}
        style={{ position: "fixed", top: anchor.bottom + GAP, left: popoverLeft(anchor, width), width }}
      >
        <FloatingSurface
          role={role}
          aria-label={label}
          style={{
            maxHeight,
            overflowY: maxHeight ? "auto" : undefined,
            display: "flex",
            flexDirection: "column",
          }}
        >
          {children}
        </FloatingSurface>
      </div>
    </OverlayHost>
  );
}
