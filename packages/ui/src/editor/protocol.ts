/** The messages the compose pane and its editor frame exchange; both sides import this file. */

export type ComposeEditorCommand =
  | "bold"
  | "italic"
  | "underline"
  | "strikethrough"
  | "subscript"
  | "superscript"
  | "bullet"
  | "numbering"
  | "blockquote"
  | "indent"
  | "outdent"
  | "alignLeft"
  | "alignCenter"
  | "alignRight"
  | "alignJustify"
  | "fontName"
  | "fontSize"
  | "textColor"
  | "backgroundColor"
  | "insertLink"
  | "removeLink"
  | "insertImage"
  | "insertTable"
  | "clearFormat"
  | "undo"
  | "redo"
  | "lineSpacing";

/** The editor library's format state of the selection, as the toolbar reads it. */
export interface ComposeEditorState {
  isBold?: boolean;
  isItalic?: boolean;
  isUnderline?: boolean;
  isStrikeThrough?: boolean;
  isSubscript?: boolean;
  isSuperscript?: boolean;
  isBullet?: boolean;
  isNumbering?: boolean;
  isBlockQuote?: boolean;
  canUndo?: boolean;
  canRedo?: boolean;
  fontName?: string;
  fontSize?: string;
  textColor?: string;
  backgroundColor?: string;
  textAlign?: string;
  lineHeight?: string;
  [key: string]: unknown;
}

export type PageToEditorMessage =
  /** A new draft in the same frame: a fresh editor over `html`, answered by "ready". */
  | { type: "load"; html?: string }
  /** The draft ended: the frame drops its editor and waits, not editable, for the next "load". */
  | { type: "park" }
  | { type: "setHtml"; html?: string }
  | { type: "focus" }
  | { type: "blur" }
  | { type: "setChords"; chords: string[] }
  | { type: "cmd"; name: ComposeEditorCommand; arg?: unknown }
  | { type: "flush"; reqId: number };

export type EditorLogLevel = "debug" | "info" | "warn" | "error";

export type EditorToPageMessage =
  | { type: "ready" }
  | { type: "change"; html: string; plain: string; flushId?: number }
  | { type: "state"; state: ComposeEditorState }
  | { type: "keychord"; chord: string }
  | { type: "log"; level: EditorLogLevel; message: string };

/** The key under which the page wraps a message's JSON text for the frame. */
export const INJECT_KEY = "__corvantaInject";

/** How long a flush waits for the frame's answer before the pane goes on with the last body it has. */
export const FLUSH_ACK_TIMEOUT_MS = 400;

/**
 * How long a flush asked for before the editor is ready waits for it: words
 * typed while its scripts load reach the draft on a slow machine too, and a
 * frame that never loads holds nothing up for long.
 */
export const EDITOR_READY_WAIT_MS = 5_000;

/** How long the frame waits after the last edit before it reports the body. */
export const CHANGE_DEBOUNCE_MS = 180;

export const EDITOR_FRAME_TITLE = "compose-editor";

/** On the frame document's editor region: the frame starts parked, ready for a "load". */
export const EDITOR_PARKED_ATTRIBUTE = "data-parked";

/**
 * Scripts may run (the editor is a script) but the frame keeps an opaque
 * origin: no "allow-same-origin", so it can reach neither the page, its
 * storage nor the host bridge, only post messages to its parent.
 */
export const EDITOR_FRAME_SANDBOX = "allow-scripts allow-popups allow-popups-to-escape-sandbox allow-forms";

/** The frame's three scripts among the page's own assets, in loading order. */
export const EDITOR_SCRIPT_PATHS = [
  "/compose-editor/bridge.js",
  "/compose-editor/library.js",
  "/compose-editor/runtime.js",
] as const;

/**
 * The chord text of a key press: "cmd" for Meta or Ctrl, then "shift", "alt",
 * "ctrl" (only with both Ctrl and Meta), then the lower-cased key, joined by
 * "+", so it compares equal to the shortcut settings' own text of a binding.
 */
export function chordOfKeyEvent(
  event: Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "shiftKey" | "altKey">,
) {
  const parts: string[] = [];
  if (event.metaKey || event.ctrlKey) parts.push("cmd");
  if (event.shiftKey) parts.push("shift");
  if (event.altKey) parts.push("alt");
  if (event.ctrlKey && event.metaKey) parts.push("ctrl");
  parts.push(event.key.toLowerCase());
  return parts.join("+");
}
