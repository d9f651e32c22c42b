import { forwardRef, useEffect, useImperativeHandle, useMemo, useRef, useState } from "react";

import { useTheme } from "../theme";
import { createEditorChannel, type EditorChannel, type EditorChannelHandlers } from "./editorChannel";
import { renderComposeEditorDocument } from "./editorDocument";
import { registerComposeEditorFlush } from "./flushRegistry";
import {
  EDITOR_FRAME_SANDBOX,
  EDITOR_FRAME_TITLE,
  type ComposeEditorCommand,
  type ComposeEditorState,
} from "./protocol";

export interface ComposeEditorProps {
  initialHtml: string;
  onReady?: () => void;
  onChange?: (html: string, plain: string) => void;
  onStateChange?: (state: ComposeEditorState) => void;
  /** Chords the frame hands back instead of acting on them (the send shortcut, "escape"). */
  keyChords?: readonly string[];
  onKeyChord?: (chord: string) => void;
  backgroundColor?: string;
  textColor?: string;
  linkColor?: string;
  /** False while a popover or a full-window overlay covers the editor: it then ignores the pointer. */
  interactionEnabled?: boolean;
  covered?: boolean;
  /**
   * No draft is open: the frame loads its scripts ahead and waits, not
   * editable, for the next draft, which then opens in it at once.
   */
  parked?: boolean;
  /** A new value opens a new draft (from `initialHtml`) in the same frame. */
  draftKey?: unknown;
}

export interface ComposeEditorHandle {
  setHtml(html: string): void;
  focus(): void;
  blur(): void;
  runCommand(command: ComposeEditorCommand, arg?: unknown): void;
  flush(): Promise<void>;
}

/** The message body's rich-text editor, in a sandboxed frame that speaks to the page only by messages. */
export const ComposeEditor = forwardRef<ComposeEditorHandle, ComposeEditorProps>(
  function ComposeEditor(props, ref) {
    const { colors } = useTheme();
    const backgroundColor = props.backgroundColor ?? colors.readBg;
    const textColor = props.textColor ?? colors.text;
    const linkColor = props.linkColor ?? colors.accent;
    const frame = useRef<HTMLIFrameElement>(null);
    const channel = useRef<EditorChannel | null>(null);
    const latest = useRef(props);
    latest.current = props;
    // The last body the frame reported: a frame rebuilt for new colours starts
    // from it, so a change of theme never loses what was typed.
    const reportedHtml = useRef<string | null>(null);
    const parked = props.parked ?? false;
    // What the frame's document is built from; `generation` names a new frame element.
    const [frameDocument, setFrameDocument] = useState(() => ({
      generation: 0,
      html: props.initialHtml,
      parked,
    }));

    useEffect(() => {
      const handlers = (): EditorChannelHandlers => ({
        onReady: () => {
          channel.current?.send({ type: "setChords", chords: [...(latest.current.keyChords ?? [])] });
          if (!(latest.current.parked ?? false)) latest.current.onReady?.();
        },
        onChange: (html, plain) => {
          if (latest.current.parked ?? false) return;
          reportedHtml.current = html;
          latest.current.onChange?.(html, plain);
        },
        onStateChange: (state) => latest.current.onStateChange?.(state),
        onKeyChord: (chord) => latest.current.onKeyChord?.(chord),
      });
      channel.current = createEditorChannel({
        host: window,
        frame: () => frame.current?.contentWindow ?? null,
        handlers,
      });
      return () => {
        channel.current?.dispose();
        channel.current = null;
      };
    }, []);

    // Only an open draft answers the flushes of code outside the pane.
    useEffect(() => {
      if (parked) return undefined;
      return registerComposeEditorFlush(() => channel.current?.flush() ?? Promise.resolve());
    }, [parked]);

    // A new draft, or none (a new initial body counts as a new draft): a ready
    // frame opens it (or parks) in place; a frame still loading is replaced by
    // one built for it, in the same render, so the pane never shows the old one.
    const draft = { draftKey: props.draftKey, parked, html: props.initialHtml };
    const [shownDraft, setShownDraft] = useState(draft);
    const switchInPlace = useRef<{ parked: boolean; html: string } | null>(null);
    if (
      shownDraft.draftKey !== draft.draftKey ||
      shownDraft.parked !== draft.parked ||
      shownDraft.html !== draft.html
    ) {
      setShownDraft(draft);
      if (channel.current?.ready) switchInPlace.current = { parked, html: draft.html };
      else {
        switchInPlace.current = null;
        setFrameDocument((current) => ({ generation: current.generation + 1, html: draft.html, parked }));
      }
    }
    useEffect(() => {
      reportedHtml.current = null;
      const next = switchInPlace.current;
      switchInPlace.current = null;
      if (!next) return;
      if (next.parked) channel.current?.send({ type: "park" });
      else channel.current?.load(next.html);
    }, [shownDraft]);

    // Each "ready" sends the chords; later changes are sent as they happen.
    const chordsKey = JSON.stringify(props.keyChords ?? []);
    const firstChords = useRef(chordsKey);
    useEffect(() => {
      if (chordsKey === firstChords.current) return;
      firstChords.current = "";
      channel.current?.send({ type: "setChords", chords: JSON.parse(chordsKey) as string[] });
    }, [chordsKey]);

    // New colours rebuild the frame; the frame reports what was typed first, so
    // the new document starts from the latest words and none are lost.
    const frameColors = useMemo(
      () => ({ backgroundColor, textColor, linkColor }),
      [backgroundColor, textColor, linkColor],
    );
    const [shownColors, setShownColors] = useState(frameColors);
    useEffect(() => {
      if (frameColors === shownColors) return undefined;
      let live = true;
      void (channel.current?.flush() ?? Promise.resolve()).then(() => {
        if (!live) return;
        setFrameDocument((current) => ({
          generation: current.generation,
          html: reportedHtml.current ?? latest.current.initialHtml,
          parked: latest.current.parked ?? false,
        }));
        setShownColors(frameColors);
      });
      return () => {
        live = false;
      };
    }, [frameColors, shownColors]);
    const srcDoc = useMemo(
      () =>
        renderComposeEditorDocument({
          initialHtml: frameDocument.html,
          parked: frameDocument.parked,
          ...shownColors,
        }),
      [frameDocument, shownColors],
    );
    // A new document means a reloading frame: hold messages until it is ready again.
    useEffect(() => () => channel.current?.reset(), [srcDoc, frameDocument.generation]);

    useImperativeHandle(
      ref,
      () => ({
        setHtml: (html) => channel.current?.send({ type: "setHtml", html }),
        focus: () => {
          frame.current?.focus();
          channel.current?.send({ type: "focus" });
        },
        blur: () => channel.current?.send({ type: "blur" }),
        runCommand: (name, arg) => channel.current?.send({ type: "cmd", name, arg }),
        flush: () => channel.current?.flush() ?? Promise.resolve(),
      }),
      [],
    );

    const interactive = (props.interactionEnabled ?? true) && !props.covered;
    return (
      <iframe
        key={frameDocument.generation}
        ref={frame}
        title={EDITOR_FRAME_TITLE}
        aria-label="Message body"
        srcDoc={srcDoc}
        sandbox={EDITOR_FRAME_SANDBOX}
        style={{
          width: "100%",
          height: "100%",
          border: "none",
          display: "block",
          background: shownColors.backgroundColor,
          pointerEvents: interactive ? "auto" : "none",
        }}
      />
    );
  },
);
