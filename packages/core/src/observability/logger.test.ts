import { afterEach, describe, expect, it, vi } from "vitest";

import {
  createLogger,
  parseLogLevels,
  resetLogSink,
  resolveLogLevel,
  setLogLevels,
  setLogSink,
} from "./logger";

afterEach(() => {
  setLogLevels({});
  resetLogSink();
  vi.restoreAllMocks();
});

function captured(namespace: string) {
  const lines: string[] = [];
  setLogSink((level, _namespace, message) => lines.push(`${level}:${message}`));
  const logger = createLogger(namespace);
  for (const level of ["debug", "info", "warn", "error"] as const) logger[level](level);
  return lines;
}

describe("module loggers", () => {
  it("emit warnings and errors only, by default", () => {
    expect(captured("corvanta.db.migrations")).toEqual(["warn:warn", "error:error"]);
  });

  it.each([
    [
      "the longest dot-prefix",
      { "corvanta.db": "info", corvanta: "error" },
      "corvanta.db.migrations",
      "info",
    ],
    [
      "the exact namespace over a prefix",
      { "corvanta.db": "info", "corvanta.db.migrations": "error" },
      "corvanta.db.migrations",
      "error",
    ],
    [
      "the wildcard when no prefix matches",
      { "*": "debug", "corvanta.sync": "error" },
      "corvanta.db",
      "debug",
    ],
    ["a prefix only at a dot", { "corvanta.d": "debug" }, "corvanta.db", "warn"],
    ["silent", { "*": "silent" }, "corvanta.db", "silent"],
  ] as const)("resolve %s", (_case, levels, namespace, expected) => {
    setLogLevels(levels);
    expect(resolveLogLevel(namespace)).toBe(expected);
  });

  it("apply new levels to loggers made before", () => {
    const lines: string[] = [];
    setLogSink((level, _namespace, message) => lines.push(`${level}:${message}`));
    const logger = createLogger("corvanta.sync.actionQueue");
    logger.info("before");
    setLogLevels({ "corvanta.sync": "info" });
    logger.info("after");
    expect(lines).toEqual(["info:after"]);
  });

  it("write the default line to the console method of the level, data second", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    createLogger("corvanta.db").warn("slow query", { ms: 900 });
    expect(warn).toHaveBeenCalledWith(
      expect.stringMatching(/^\[\d{4}-\d\d-\d\dT[\d:.]+Z\] warn corvanta\.db: slow query$/),
      { ms: 900 },
    );
  });

  it("never fail their caller when the sink throws", () => {
    setLogSink(() => {
      throw new Error("sink down");
    });
    expect(() => createLogger("corvanta.db").error("x")).not.toThrow();
  });

  it("read overrides in the environment's form, skipping bad entries", () => {
    expect(parseLogLevels("corvanta.db:debug, *:info,bad,x:loud,:warn")).toEqual({
      "corvanta.db": "debug",
      "*": "info",
    });
  });
});
