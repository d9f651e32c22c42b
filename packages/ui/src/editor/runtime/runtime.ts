// The editor inside the compose frame: the editor library over the "editor"
// region, speaking to the page only through the bridge's messages.
import type { IEditor } from "roosterjs-content-model-types";

import {
  CHANGE_DEBOUNCE_MS,
  chordOfKeyEvent,
  type ComposeEditorCommand,
  type EditorLogLevel,
  type EditorToPageMessage,
  type PageToEditorMessage,
} from "../protocol";
import { lineBreakOnEnter, pasteWithoutFonts } from "./editorPlugins";
import { keptMarkupFromDom, keptMarkupToDom } from "./keptMarkup";
import type { EditorLibrary } from "./library";
import { linkPlainUrls } from "./plainUrls";
import { wordBeforeCaret } from "./wordBeforeCaret";

interface FrameGlobals {
  corvantaEditorBridge?: { postMessage(text: string): void };
  corvantaEditorLibrary?: EditorLibrary;
  __corvantaDispatch?: (text: string) => void;
}

const frameGlobals = window as unknown as FrameGlobals;
const STATE_DEBOUNCE_MS = 120;

function post(message: EditorToPageMessage) {
  frameGlobals.corvantaEditorBridge?.postMessage(JSON.stringify(message));
}

function log(level: EditorLogLevel, message: string) {
  post({ type: "log", level, message });
}

window.addEventListener("error", (event) => {
  log(
    "error",
    JSON.stringify({
      message: event.message,
      source: event.filename,
      line: event.lineno,
      column: event.colno,
      stack: event.error instanceof Error ? event.error.stack : undefined,
    }),
  );
});

function runCommand(lib: EditorLibrary, editor: IEditor, name: ComposeEditorCommand, arg: unknown): boolean {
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
      log("warn", `unknown command: ${String(name)}`);
      return false;
  }
}

function start(lib: EditorLibrary) {
  const found = document.getElementById("editor") as HTMLDivElement | null;
  if (!found) {
    log("error", "editor div missing");
    return;
  }
  const region: HTMLDivElement = found;
  const initialHtml = region.innerHTML.trim();
  // Declared before the editor: its constructor already reports events.
  let lastSelection: ReturnType<IEditor["getDOMSelection"]> = null;
  let chords = new Set<string>();
  let changeTimer: ReturnType<typeof setTimeout> | undefined;
  let stateTimer: ReturnType<typeof setTimeout> | undefined;
  let created: IEditor | null = null;

  function sendChange(flushId?: number) {
    clearTimeout(changeTimer);
    changeTimer = undefined;
    post({
      type: "change",
      html: region.innerHTML,
      plain: region.innerText,
      ...(flushId === undefined ? {} : { flushId }),
    });
  }
  function scheduleChange() {
    clearTimeout(changeTimer);
    changeTimer = setTimeout(() => sendChange(), CHANGE_DEBOUNCE_MS);
  }
  function sendState() {
    clearTimeout(stateTimer);
    stateTimer = undefined;
    if (!created) return;
    try {
      post({ type: "state", state: { ...lib.getFormatState(created) } });
    } catch (error) {
      log("warn", `getFormatState failed: ${String(error)}`);
    }
  }
  // Reading the format state walks the content: while the caret moves with
  // typing, it is read once the keys pause rather than on every press.
  function scheduleState() {
    clearTimeout(stateTimer);
    stateTimer = setTimeout(sendState, STATE_DEBOUNCE_MS);
  }

  const modelOf = (html: string) => lib.createModelFromHtml(html, keptMarkupFromDom);
  const editor: IEditor = new lib.Editor(region, {
    initialModel: initialHtml ? modelOf(initialHtml) : undefined,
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
            scheduleChange();
          if (event.eventType === "selectionChanged") {
            if (event.newSelection) lastSelection = event.newSelection;
            scheduleState();
          }
        },
      },
    ],
  });
  created = editor;
  lastSelection = editor.getDOMSelection();

  for (const name of ["input", "paste", "keyup"]) region.addEventListener(name, scheduleChange);
  region.addEventListener("blur", () => {
    try {
      if (linkPlainUrls(region)) scheduleChange();
    } catch (error) {
      log("warn", `autoLinkOnBlur failed: ${String(error)}`);
    }
  });
  // Chords the page owns (send, Escape) never reach the editor.
  document.addEventListener(
    "keydown",
    (event) => {
      if (chords.size === 0) return;
      const chord = chordOfKeyEvent(event);
      if (!chords.has(chord)) return;
      event.preventDefault();
      event.stopPropagation();
      post({ type: "keychord", chord });
    },
    true,
  );
  // Spelling suggestions and similar whole-word input replace the word they stand for.
  region.addEventListener("beforeinput", (event) => {
    const text = event.data ?? event.dataTransfer?.getData("text/plain") ?? "";
    const targets = event.getTargetRanges();
    const replacing =
      event.inputType === "insertReplacementText" ||
      (event.inputType === "insertText" && text.length > 1 && (targets.length > 0 || !/[\s<>]/.test(text)));
    if (!replacing || !text) return;
    const selection = document.getSelection();
    const live = selection && selection.rangeCount > 0 ? selection.getRangeAt(0) : null;
    let range: Range | null = null;
    if (targets[0]) {
      range = document.createRange();
      range.setStart(targets[0].startContainer, targets[0].startOffset);
      range.setEnd(targets[0].endContainer, targets[0].endOffset);
    } else if (live && !live.collapsed) range = live;
    else if (live && event.inputType === "insertReplacementText") range = wordBeforeCaret(region, live);
    if (!range) return;
    event.preventDefault();
    range.deleteContents();
    const node = document.createTextNode(text);
    range.insertNode(node);
    selection?.collapse(node, node.length);
    scheduleChange();
  });

  const restoreSelectionIfLost = () => {
    if (!editor.hasFocus() && lastSelection) {
      editor.focus();
      editor.setDOMSelection(lastSelection);
    }
  };

  frameGlobals.__corvantaDispatch = (text: string) => {
    let message: PageToEditorMessage;
    try {
      message = JSON.parse(text) as PageToEditorMessage;
    } catch (error) {
      log("error", String(error));
      return;
    }
    switch (message.type) {
      case "setHtml":
        editor.formatContentModel((model) => {
          const next = modelOf(message.html ?? "");
          model.blocks.splice(0, model.blocks.length, ...next.blocks);
          return true;
        });
        scheduleChange();
        return;
      case "focus":
        editor.focus();
        return;
      case "blur":
        (document.activeElement as HTMLElement | null)?.blur();
        return;
      case "setChords":
        chords = new Set(
          Array.isArray(message.chords) ? message.chords.filter((c) => typeof c === "string") : [],
        );
        return;
      case "cmd":
        if (message.name === "insertLink" || message.name === "insertImage") restoreSelectionIfLost();
        try {
          if (runCommand(lib, editor, message.name, message.arg)) scheduleChange();
        } catch (error) {
          log("warn", `command ${String(message.name)} failed: ${String(error)}`);
        }
        sendState();
        return;
      case "flush":
        sendChange(typeof message.reqId === "number" ? message.reqId : undefined);
        return;
      default:
        log("warn", `unknown message type: ${String((message as { type?: unknown }).type)}`);
    }
  };

  post({ type: "ready" });
  log("info", "editor ready");
}

const library = frameGlobals.corvantaEditorLibrary;
if (library) start(library);
else log("error", "editor library missing");
