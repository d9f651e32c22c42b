import { useMemo } from "react";

import { useTheme, type Theme } from "@corvanta/ui/theme";

import { useDocumentStyle } from "./documentStyle";
import { CHILD_ROW_HEIGHT, ROW_HEIGHT, SEPARATOR_HEIGHT } from "./rowStyle";

/**
 * The rows' looks as classes of one style sheet built from the theme. A row
 * that mounts while the list scrolls then sets a few class names instead of
 * writing dozens of inline style properties, and rows of equal state share
 * their computed styles.
 */
export const ROW_CLASS = {
  /** The row box; its state comes from aria-selected, data-hovered and data-dragging. */
  row: "cv-row",
  message: "cv-row-message",
  child: "cv-row-child",
  placeholder: "cv-row-placeholder",
  separator: "cv-row-separator",
  /**
   * The text column; data-unread and data-reserve-end on it set weights and room for quick actions,
   * data-no-end keeps the end column's room when the row has nothing to show there.
   */
  text: "cv-row-text",
  line: "cv-row-line",
  sender: "cv-row-sender",
  subject: "cv-row-subject",
  meta: "cv-row-meta",
  caption: "cv-row-caption",
  preview: "cv-row-preview",
  /** The preview as one cut line of its own, when no paperclip stands before it. */
  previewText: "cv-row-preview-text",
  /** Lines that leave room for the quick actions while the row is hovered. */
  reserve: "cv-row-reserve",
  oneLine: "cv-row-one-line",
  end: "cv-row-end",
  avatars: "cv-row-avatars",
  expand: "cv-row-expand",
  bar: "cv-row-bar",
  bars: "cv-row-bars",
  childText: "cv-row-child-text",
  childSender: "cv-row-child-sender",
  childPreview: "cv-row-child-preview",
  /** The virtual list's absolutely placed slot around each row. */
  slot: "cv-row-slot",
} as const;

/** The width of the row's end column, where a thread's expand button sits. */
const END_COLUMN_PX = 18;
/** A sender avatar's size in the rows, and how far each further one in a thread's stack sits to its right. */
export const AVATAR_PX = 30;
export const AVATAR_STACK_STEP_PX = 8;

/** The quick actions' width plus their gap from the text, kept free at the end of the text lines while hovered. */
export const QUICK_ACTIONS_RESERVE_PX = 90;

const c = ROW_CLASS;
const ONE_LINE = "overflow:hidden;text-overflow:ellipsis;white-space:nowrap;";

export function rowSheetCss(theme: Theme): string {
  const { colors, spacing, typography } = theme;
  const sizes = typography.sizes;
  return `
.${c.slot}{position:absolute;left:0;right:0;contain:strict}
.${c.row}{box-sizing:border-box;display:flex;align-items:center;gap:${spacing[10]}px;padding:0 ${spacing[12]}px;border-left:2px solid transparent;border-bottom:1px solid ${colors.borderSoft};background:transparent;cursor:pointer;outline-offset:-2px;user-select:none;position:relative}
.${c.row}[data-hovered]{background:${colors.hover}}
.${c.row}[aria-selected="true"]{border-left:2.5px solid ${colors.accent};background:${colors.listSelectedBg}}
.${c.row}[data-dragging]{opacity:0.5;outline:1px dashed ${colors.accent};background:${colors.accentSoft}}
.${c.message},.${c.placeholder}{height:${ROW_HEIGHT}px}
.${c.child}{height:${CHILD_ROW_HEIGHT}px;padding-left:52px}
.${c.oneLine}{${ONE_LINE}}
.${c.text}{flex:1;min-width:0;display:flex;flex-direction:column;gap:2px}
.${c.line}{display:flex;gap:${spacing[6]}px;align-items:center}
.${c.sender},.${c.subject}{${ONE_LINE}flex:1;font-weight:500;color:${colors.textRead}}
.${c.text}[data-unread] .${c.sender},.${c.text}[data-unread] .${c.subject}{font-weight:700;color:${colors.text}}
.${c.sender}{font-size:${sizes.msgSender}px}
.${c.subject}{font-size:${sizes.msgSubj}px}
.${c.meta}{color:${colors.textMuted};font-size:${sizes.msgMeta}px;flex-shrink:0}
.${c.caption}{color:${colors.textMuted};font-size:${sizes.caption}px}
.${c.preview}{${ONE_LINE}display:flex;align-items:center;gap:${spacing[4]}px;color:${colors.textMuted};font-size:${sizes.msgMeta}px}
.${c.previewText}{${ONE_LINE}color:${colors.textMuted};font-size:${sizes.msgMeta}px}
.${c.text}>.${c.subject}{flex:none}
.${c.text}[data-no-end]{margin-right:${END_COLUMN_PX + spacing[10]}px}
.${c.text}[data-reserve-end] .${c.reserve}{margin-right:${QUICK_ACTIONS_RESERVE_PX}px}
.${c.end}{width:${END_COLUMN_PX}px;flex-shrink:0;display:flex;justify-content:center}
.${c.avatars}{display:flex;flex-shrink:0}
.${c.avatars}>*+*{margin-left:-${AVATAR_PX - AVATAR_STACK_STEP_PX}px}
.${c.expand}{border:none;background:transparent;color:${colors.textMuted};cursor:pointer}
.${c.childText}{flex:1;min-width:0}
.${c.childSender}{${ONE_LINE}flex:1;font-weight:500;color:${colors.text}}
.${c.childText}[data-unread] .${c.childSender}{font-weight:700}
.${c.childPreview}{${ONE_LINE}color:${colors.textMuted};font-size:${sizes.msgMeta}px}
.${c.bars}{flex:1;display:flex;flex-direction:column;gap:8px}
.${c.bar}{height:8px;border-radius:4px;background:${colors.borderSoft}}
.${c.separator}{box-sizing:border-box;height:${SEPARATOR_HEIGHT}px;display:flex;align-items:flex-end;padding:0 ${spacing[14]}px ${spacing[4]}px;font-size:${sizes.label}px;font-weight:700;letter-spacing:0.8px;color:${colors.textMuted};background:${colors.panel}}
`;
}

/**
 * Puts the rows' style sheet for the current theme in the document's head;
 * mounted by each list that shows rows, it renders nothing itself.
 */
export function RowStyleSheet() {
  const theme = useTheme();
  useDocumentStyle(
    "message-rows",
    useMemo(() => rowSheetCss(theme), [theme]),
  );
  return null;
}
