// The editor inside the compose frame: the editor library over the "editor"
// region, speaking to the page only through the bridge's messages.
import type { DOMSelection, IEditor } from "roosterjs-content-model-types";

import {
  CHANGE_DEBOUNCE_MS,
  chordOfKeyEvent,
  EDITOR_PARKED_ATTRIBUTE,
  type EditorLogLevel,
  type EditorToPageMessage,
  type PageToEditorMessage,
} from "../protocol";
import { caretTextOffset, rangeAtTextOffset } from "./caretText";
import { runCommand } from "./commands";
import { modelOfHtml, openComposeEditor } from "./composeEditorSession";
import type { EditorLibrary } from "./library";
import { linkPlainUrls } from "./plainUrls";
import { keepRegionMarkup } from "./regionMarkup";
import { wordBeforeCaret } from "./wordBeforeCaret";

interface FrameGlobals {
  corvantaEditorBridge?: { postMessage(message: object): void };
  corvantaEditorLibrary?: EditorLibrary;
  __corvantaDispatch?: (text: string) => void;
}

const frameGlobals = window as unknown as FrameGlobals;
const STATE_DEBOUNCE_MS = 120;

function post(message: EditorToPageMessage) {
  frameGlobals.corvantaEditorBridge?.postMessage(message);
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

function start(lib: EditorLibrary) {
  const found = document.getElementById("editor") as HTMLDivElement | null;
  if (!found) {
    log("error", "editor div missing");
    return;
  }
  const region: HTMLDivElement = found;
  let lastSelection: DOMSelection | null = null;
  let chords = new Set<string>();
  let changeTimer: ReturnType<typeof setTimeout> | undefined;
  let stateTimer: ReturnType<typeof setTimeout> | undefined;
  // The open draft's editor; none while the frame waits, parked, for the next draft.
  let editor: IEditor | null = null;
  // Watching the region's mutations slows the building of a long body several
  // times over, so its markup is kept only between such rebuilds.
  let stopKeepingMarkup: (() => void) | undefined;
  function keepMarkup(keep: boolean) {
    stopKeepingMarkup?.();
    stopKeepingMarkup = keep ? keepRegionMarkup(region) : undefined;
  }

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
    if (!editor) return;
    clearTimeout(changeTimer);
    changeTimer = setTimeout(() => sendChange(), CHANGE_DEBOUNCE_MS);
  }
  function sendState() {
    clearTimeout(stateTimer);
    stateTimer = undefined;
    if (!editor) return;
    try {
      post({ type: "state", state: { ...lib.getFormatState(editor) } });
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

  /** Ends the open draft's editor: its timers, undo history and content go with it. */
  function closeEditor() {
    keepMarkup(false);
    clearTimeout(changeTimer);
    clearTimeout(stateTimer);
    changeTimer = stateTimer = undefined;
    editor?.dispose();
    editor = null;
    lastSelection = null;
    region.replaceChildren();
  }
  function openEditor(html: string) {
    closeEditor();
    region.contentEditable = "true";
    // Assigned before the constructor returns: it already reports events.
    editor = openComposeEditor(lib, region, html, {
      changed: scheduleChange,
      selectionChanged: (selection) => {
        if (selection) lastSelection = selection;
        scheduleState();
      },
    });
    lastSelection = editor.getDOMSelection();
    keepMarkup(true);
  }
  function park() {
    closeEditor();
    region.contentEditable = "false";
  }

  for (const name of ["input", "paste", "keyup"]) region.addEventListener(name, scheduleChange);
  region.addEventListener("blur", () => {
    if (!editor) return;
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

  const restoreSelectionIfLost = (open: IEditor) => {
    if (!open.hasFocus() && lastSelection) {
      open.focus();
      open.setDOMSelection(lastSelection);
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
      case "load":
        openEditor(typeof message.html === "string" ? message.html : "");
        post({ type: "ready" });
        return;
      case "park":
        park();
        return;
      case "setHtml":
        if (!editor) return;
        keepMarkup(false);
        editor.formatContentModel((model) => {
          const next = modelOfHtml(lib, message.html ?? "");
          model.blocks.splice(0, model.blocks.length, ...next.blocks);
          return true;
        });
        keepMarkup(true);
        scheduleChange();
        return;
      case "focus":
        editor?.focus();
        return;
      case "blur":
        (document.activeElement as HTMLElement | null)?.blur();
        return;
      case "setChords":
        chords = new Set(
          Array.isArray(message.chords) ? message.chords.filter((c) => typeof c === "string") : [],
        );
        return;
      case "cmd": {
        if (!editor) return;
        if (message.name === "insertLink" || message.name === "insertImage") restoreSelectionIfLost(editor);
        try {
          const outcome = runCommand(lib, editor, message.name, message.arg);
          if (outcome === "unknown") log("warn", `unknown command: ${String(message.name)}`);
          else if (outcome) scheduleChange();
        } catch (error) {
          log("warn", `command ${String(message.name)} failed: ${String(error)}`);
        }
        sendState();
        return;
      }
      case "flush":
        sendChange(typeof message.reqId === "number" ? message.reqId : undefined);
        return;
      default:
        log("warn", `unknown message type: ${String((message as { type?: unknown }).type)}`);
    }
  };

  // A parked frame is made ready ahead of a draft: opening one editor now
  // compiles the library's paths that the draft's editor will take.
  // Typed while the scripts loaded: that text is in the region, and the caret goes on where it was.
  const initialHtml = region.innerHTML.trim();
  const typing = document.activeElement === region ? caretTextOffset(region, document.getSelection()) : null;
  openEditor(initialHtml);
  if (region.hasAttribute(EDITOR_PARKED_ATTRIBUTE)) park();
  // Read through a cast: the compiler cannot see that the calls above opened one.
  const opened = editor as IEditor | null;
  const caret = typing === null ? null : rangeAtTextOffset(region, typing);
  if (opened && caret) {
    opened.focus();
    opened.setDOMSelection({ type: "range", range: caret, isReverted: false });
  }

  post({ type: "ready" });
  log("info", "editor ready");
}

const library = frameGlobals.corvantaEditorLibrary;
if (library) start(library);
else log("error", "editor library missing");
