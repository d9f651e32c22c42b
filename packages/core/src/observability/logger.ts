export type LogLevel = "debug" | "info" | "warn" | "error" | "silent";
export type LogSink = (
  level: Exclude<LogLevel, "silent">,
  namespace: string,
  message: string,
  data?: unknown,
) => void;

const ORDER: Record<LogLevel, number> = { debug: 10, info: 20, warn: 30, error: 40, silent: 100 };
const DEFAULT_LEVEL: LogLevel = "warn";

function isLogLevel(value: string): value is LogLevel {
  return Object.hasOwn(ORDER, value);
}

/** Parses "ns1:debug,ns2:info,*:warn"; entries that do not parse are skipped. */
export function parseLogLevels(text: string | undefined): Record<string, LogLevel> {
  const levels: Record<string, LogLevel> = {};
  for (const entry of (text ?? "").split(",")) {
    const at = entry.lastIndexOf(":");
    const namespace = entry.slice(0, at).trim();
    const level = entry.slice(at + 1).trim();
    if (at > 0 && namespace && isLogLevel(level)) levels[namespace] = level;
  }
  return levels;
}

// The environment is read once; the page has none, so only runtime overrides apply there.
const environmentLevels = parseLogLevels(globalThis.process?.env?.CORVANTA_LOG_LEVELS);
let runtimeLevels: Record<string, LogLevel> = {};

export function setLogLevels(levels: Record<string, LogLevel>): void {
  runtimeLevels = { ...levels };
}

export function getLogLevels(): Record<string, LogLevel> {
  return { ...environmentLevels, ...runtimeLevels };
}

/** The exact namespace, then its longest dot-prefix, then "*", then "warn". */
export function resolveLogLevel(namespace: string): LogLevel {
  const levels = getLogLevels();
  for (let name = namespace; name; name = name.slice(0, Math.max(0, name.lastIndexOf(".")))) {
    const level = levels[name];
    if (level) return level;
  }
  return levels["*"] ?? DEFAULT_LEVEL;
}

const consoleSink: LogSink = (level, namespace, message, data) => {
  const line = `[${new Date().toISOString()}] ${level} ${namespace}: ${message}`;
  const method = level === "error" || level === "warn" || level === "info" ? level : "log";
  if (data === undefined) console[method](line);
  else console[method](line, data);
};

let sink: LogSink = consoleSink;

export function setLogSink(next: LogSink): void {
  sink = next;
}

export function resetLogSink(): void {
  sink = consoleSink;
}

export interface Logger {
  debug(message: string, data?: unknown): void;
  info(message: string, data?: unknown): void;
  warn(message: string, data?: unknown): void;
  error(message: string, data?: unknown): void;
}

/** One logger per module, named by a dot-separated namespace such as "corvanta.db". */
export function createLogger(namespace: string): Logger {
  const emit = (level: Exclude<LogLevel, "silent">) => (message: string, data?: unknown) => {
    // Resolved per call, so a later setLogLevels applies to existing loggers.
    if (ORDER[level] < ORDER[resolveLogLevel(namespace)]) return;
    try {
      sink(level, namespace, message, data);
    } catch {
      // Logging never fails its caller.
    }
  };
  return { debug: emit("debug"), info: emit("info"), warn: emit("warn"), error: emit("error") };
}
