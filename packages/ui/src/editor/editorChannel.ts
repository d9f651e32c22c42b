import {
  EDITOR_READY_WAIT_MS,
  FLUSH_ACK_TIMEOUT_MS,
  INJECT_KEY,
  type ComposeEditorState,
  type EditorLogLevel,
  type EditorToPageMessage,
  type PageToEditorMessage,
} from "./protocol";

export interface EditorChannelHandlers {
  onReady?: () => void;
  onChange?: (html: string, plain: string) => void;
  onStateChange?: (state: ComposeEditorState) => void;
  onKeyChord?: (chord: string) => void;
}

export interface EditorChannelOptions {
  /** The window the frame posts to: the page's own. */
  host: Window;
  /** The editor frame's window; messages from any other source are ignored. */
  frame: () => Window | null;
  /** Read at each message, so the latest callbacks of the component answer. */
  handlers: () => EditorChannelHandlers;
}

export interface EditorChannel {
  /** True once the frame's editor said "ready" (and no new draft is loading since). */
  readonly ready: boolean;
  send(message: PageToEditorMessage): void;
  /**
   * Resolves once the frame reported its current body, or after the timeout;
   * never rejects. Before "ready" it waits for it: the frame's region takes
   * typing while its scripts still load, and the editor's first body holds it.
   */
  flush(): Promise<void>;
  /**
   * A new draft in the ready frame: it opens a fresh editor over `html` and
   * answers "ready" again. Until then whatever the frame still says of the
   * draft before is dropped, so none of it reaches the new one.
   */
  load(html: string): void;
  /** The frame reloads: messages wait for its next "ready". */
  reset(): void;
  dispose(): void;
}

const LOG_LEVELS: ReadonlySet<string> = new Set(["debug", "info", "warn", "error"]);

function parse(data: unknown): Record<string, unknown> | null {
  let value = data;
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return null;
    }
  }
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

function logLine(level: string, message: unknown) {
  const safeLevel = (LOG_LEVELS.has(level) ? level : "info") as EditorLogLevel;
  const write = safeLevel === "debug" ? console.debug : console[safeLevel];
  write(`[composeEditor:${safeLevel}]`, typeof message === "string" ? message : String(message));
}

/** The page's end of the editor frame's messages. */
export function createEditorChannel({ host, frame, handlers }: EditorChannelOptions): EditorChannel {
  let ready = false;
  let loading = false;
  let queued: PageToEditorMessage[] = [];
  // Flushes asked for before "ready", sent once it comes.
  let whenReady: (() => void)[] = [];
  let nextRequestId = 1;
  const pendingFlushes = new Map<number, () => void>();

  const post = (message: PageToEditorMessage) =>
    frame()?.postMessage({ [INJECT_KEY]: JSON.stringify(message) }, "*");

  const settleAll = () => {
    whenReady = [];
    for (const settle of pendingFlushes.values()) settle();
    pendingFlushes.clear();
  };

  const deliver = (message: EditorToPageMessage) => {
    const current = handlers();
    if (loading && message.type !== "ready" && message.type !== "log") return;
    switch (message.type) {
      case "ready": {
        ready = true;
        loading = false;
        const waiting = queued;
        queued = [];
        waiting.forEach(post);
        const flushes = whenReady;
        whenReady = [];
        flushes.forEach((ask) => ask());
        current.onReady?.();
        return;
      }
      case "change": {
        if (typeof message.html !== "string") return;
        current.onChange?.(message.html, typeof message.plain === "string" ? message.plain : "");
        if (typeof message.flushId === "number") pendingFlushes.get(message.flushId)?.();
        return;
      }
      case "state":
        if (message.state && typeof message.state === "object") current.onStateChange?.(message.state);
        return;
      case "keychord":
        if (typeof message.chord === "string") current.onKeyChord?.(message.chord);
        return;
      case "log":
        logLine(message.level, message.message);
        return;
    }
  };

  const onMessage = (event: MessageEvent) => {
    const source = frame();
    if (!source || event.source !== source) return;
    const message = parse(event.data);
    if (message && typeof message.type === "string") deliver(message as unknown as EditorToPageMessage);
  };
  host.addEventListener("message", onMessage);

  const send = (message: PageToEditorMessage) => {
    if (ready) post(message);
    else queued.push(message);
  };

  return {
    get ready() {
      return ready;
    },
    send,
    flush() {
      const reqId = nextRequestId++;
      return new Promise<void>((resolve) => {
        let timer: ReturnType<typeof setTimeout> | undefined;
        function settle() {
          clearTimeout(timer);
          pendingFlushes.delete(reqId);
          resolve();
        }
        pendingFlushes.set(reqId, settle);
        // The answer is waited for from the moment the frame can give it.
        const ask = () => {
          clearTimeout(timer);
          timer = setTimeout(settle, FLUSH_ACK_TIMEOUT_MS);
          post({ type: "flush", reqId });
        };
        if (ready) ask();
        else {
          timer = setTimeout(settle, EDITOR_READY_WAIT_MS);
          whenReady.push(ask);
        }
      });
    },
    load(html) {
      ready = false;
      loading = true;
      queued = [];
      settleAll();
      post({ type: "load", html });
    },
    reset() {
      ready = false;
      loading = false;
      queued = [];
      settleAll();
    },
    dispose() {
      host.removeEventListener("message", onMessage);
      settleAll();
    },
  };
}
