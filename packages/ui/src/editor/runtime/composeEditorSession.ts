// One draft's editor over the frame's "editor" region: the library's editor
// with the compose pane's plugins. A frame may open several in turn (one per
// draft), each over a cleared region, with the library loaded only once.
import type { DOMSelection, IEditor } from "roosterjs-content-model-types";

import { lineBreakOnEnter, pasteWithoutFonts } from "./editorPlugins";
import { keptMarkupFromDom, keptMarkupToDom } from "./keptMarkup";
import type { EditorLibrary } from "./library";

export interface ComposeEditorEvents {
  /** The body changed (or may have): report it once the edits pause. */
  changed(): void;
  selectionChanged(selection: DOMSelection | null): void;
}

/** The library's content model of `html`, keeping the markup our quotes and signatures carry. */
export const modelOfHtml = (lib: EditorLibrary, html: string) =>
  lib.createModelFromHtml(html, keptMarkupFromDom);

export function openComposeEditor(
  lib: EditorLibrary,
  region: HTMLDivElement,
  initialHtml: string,
  events: ComposeEditorEvents,
): IEditor {
  return new lib.Editor(region, {
    initialModel: initialHtml ? modelOfHtml(lib, initialHtml) : undefined,
    defaultDomToModelOptions: keptMarkupFromDom,
    defaultModelToDomOptions: keptMarkupToDom,
    // The library would paint the region black on white; the frame's own
    // styles give it the theme's colours, and nothing of them enters the body.
    doNotAdjustEditorColor: true,
    plugins: [
      // Tab indents lists and tables; in plain text it moves on, so the keyboard can leave the editor.
      new lib.EditPlugin({
        shouldHandleEnterKey: false,
        handleTabKey: {
          indentList: true,
          indentTable: true,
          appendTableRow: true,
          indentMultipleBlocks: false,
          indentParagraph: false,
        },
      }),
      lineBreakOnEnter(lib),
      new lib.AutoFormatPlugin({
        autoBullet: true,
        autoNumbering: true,
        autoLink: true,
        autoUnlink: true,
        autoHyphen: true,
        autoFraction: true,
        autoOrdinals: true,
        autoMailto: true,
        autoTel: true,
      }),
      new lib.HyperlinkPlugin(),
      new lib.PastePlugin(),
      pasteWithoutFonts(),
      new lib.ShortcutPlugin(),
      new lib.ImageEditPlugin(),
      new lib.TableEditPlugin(),
      new lib.MarkdownPlugin({
        bold: true,
        italic: true,
        strikethrough: true,
        codeFormat: { fontFamily: "monospace" },
      }),
      new lib.WatermarkPlugin("Write your message…"),
      {
        getName: () => "ChangeReporter",
        initialize: () => {},
        dispose: () => {},
        onPluginEvent: (event) => {
          if (
            event.eventType === "contentChanged" ||
            event.eventType === "input" ||
            event.eventType === "editorReady" ||
            event.eventType === "beforeKeyboardEditing"
          )
            events.changed();
          if (event.eventType === "selectionChanged") events.selectionChanged(event.newSelection);
        },
      },
    ],
  });
}
