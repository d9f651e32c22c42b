// The toolbar's commands, run through the editor library on the open editor.
import type { IEditor } from "roosterjs-content-model-types";

import type { ComposeEditorCommand } from "../protocol";
import type { EditorLibrary } from "./library";

/**
 * Runs one command: true when it ran, false when an argument it needs is
 * missing, "unknown" for a name it does not know.
 */
export function runCommand(
  lib: EditorLibrary,
  editor: IEditor,
  name: ComposeEditorCommand,
  arg: unknown,
): boolean | "unknown" {
  const text = typeof arg === "string" ? arg : "";
  switch (name) {
    case "bold":
      return (lib.toggleBold(editor), true);
    case "italic":
      return (lib.toggleItalic(editor), true);
    case "underline":
      return (lib.toggleUnderline(editor), true);
    case "strikethrough":
      return (lib.toggleStrikethrough(editor), true);
    case "subscript":
      return (lib.toggleSubscript(editor), true);
    case "superscript":
      return (lib.toggleSuperscript(editor), true);
    case "bullet":
      return (lib.toggleBullet(editor), true);
    case "numbering":
      return (lib.toggleNumbering(editor), true);
    case "blockquote":
      return (lib.toggleBlockQuote(editor), true);
    case "indent":
      return (lib.setIndentation(editor, "indent"), true);
    case "outdent":
      return (lib.setIndentation(editor, "outdent"), true);
    case "alignLeft":
      return (lib.setAlignment(editor, "left"), true);
    case "alignCenter":
      return (lib.setAlignment(editor, "center"), true);
    case "alignRight":
      return (lib.setAlignment(editor, "right"), true);
    case "alignJustify":
      return (lib.setAlignment(editor, "justify"), true);
    case "fontName":
      return (lib.setFontName(editor, text), true);
    case "fontSize":
      return (lib.setFontSize(editor, text), true);
    case "textColor":
      return (lib.setTextColor(editor, text), true);
    case "backgroundColor":
      return (lib.setBackgroundColor(editor, text), true);
    case "insertLink": {
      const link = (arg ?? {}) as { url?: unknown; text?: unknown };
      const url = typeof link.url === "string" ? link.url : "";
      if (!url) return false;
      lib.insertLink(editor, url, undefined, typeof link.text === "string" && link.text ? link.text : url);
      return true;
    }
    case "removeLink":
      return (lib.removeLink(editor), true);
    case "insertImage":
      return text ? (lib.insertImage(editor, text), true) : false;
    case "insertTable": {
      const size = (arg ?? {}) as { rows?: unknown; columns?: unknown };
      const count = (value: unknown) => (typeof value === "number" && value > 0 ? Math.min(value, 20) : 3);
      lib.insertTable(editor, count(size.columns), count(size.rows));
      return true;
    }
    case "clearFormat":
      return (lib.clearFormat(editor), true);
    case "undo":
      return (lib.undo(editor), true);
    case "redo":
      return (lib.redo(editor), true);
    case "lineSpacing":
      return text ? (lib.setSpacing(editor, Number(text) || text), true) : false;
    default:
      return "unknown";
  }
}
