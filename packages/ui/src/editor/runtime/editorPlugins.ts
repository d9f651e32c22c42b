import type { EditorPlugin, IEditor, PluginEvent } from "roosterjs-content-model-types";

import type { EditorLibrary } from "./library";
import { stripPastedFonts } from "./pastedFonts";

/**
 * Enter inserts a line break in the current block instead of a new paragraph,
 * as mail readers expect. The edit plugin, earlier in the chain, has already
 * run its list, link and empty-quote steps; a press it handled is left alone.
 */
export function lineBreakOnEnter(lib: EditorLibrary): EditorPlugin {
  let editor: IEditor | null = null;
  return {
    getName: () => "LineBreakOnEnter",
    initialize: (given) => {
      editor = given;
    },
    dispose: () => {
      editor = null;
    },
    onPluginEvent(event: PluginEvent) {
      if (!editor || event.eventType !== "keyDown") return;
      const key = event.rawEvent;
      if (key.key !== "Enter" || key.defaultPrevented) return;
      if (key.shiftKey || key.ctrlKey || key.metaKey || key.isComposing) return;
      const selection = editor.getDOMSelection();
      if (!selection || selection.type === "table") return;
      editor.formatContentModel(
        (model, context) => {
          const { insertPoint } = lib.deleteSelection(model, [], context);
          if (!insertPoint) return false;
          const { paragraph, marker } = insertPoint;
          const at = paragraph.segments.indexOf(marker);
          const atEnd = paragraph.segments
            .slice(at + 1)
            .every((segment) => segment.segmentType === "SelectionMarker");
          paragraph.segments.splice(at, 0, lib.createBr(marker.format));
          // A break at the very end needs a second one, or the new line has no height.
          if (atEnd) paragraph.segments.splice(at + 2, 0, lib.createBr(marker.format));
          key.preventDefault();
          return true;
        },
        { rawEvent: key, scrollCaretIntoView: true, apiName: "lineBreakOnEnter" },
      );
    },
  };
}

/** Pasted elements lose their font family and size, keeping emphasis and colours. */
export function pasteWithoutFonts(): EditorPlugin {
  return {
    getName: () => "PasteWithoutFonts",
    initialize: () => {},
    dispose: () => {},
    onPluginEvent(event: PluginEvent) {
      if (event.eventType === "beforePaste") stripPastedFonts(event.fragment);
    },
  };
}
