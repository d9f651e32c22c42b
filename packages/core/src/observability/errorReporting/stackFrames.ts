export interface StackFrame {
  function?: string;
  filename: string;
  lineno?: number;
  colno?: number;
  in_app: boolean;
}

// "    at fn (file:1:2)", "    at file:1:2", "fn@file:1:2" (the engines' two forms).
const V8_FRAME = /^\s*at (?:(.+?) \()?(.+?)(?::(\d+))?(?::(\d+))?\)?$/;
const GECKO_FRAME = /^(.*?)@(.+?)(?::(\d+))?(?::(\d+))?$/;

/** The frames of a stack text, outermost call first, as reports list them. */
export function parseStackFrames(stack: string | undefined): StackFrame[] {
  if (!stack) return [];
  const frames: StackFrame[] = [];
  for (const line of stack.split("\n")) {
    const match = V8_FRAME.exec(line) ?? (line.includes("@") ? GECKO_FRAME.exec(line) : null);
    if (!match) continue;
    const [, fn, filename, lineno, colno] = match;
    if (!filename) continue;
    frames.push({
      ...(fn ? { function: fn } : {}),
      filename,
      ...(lineno ? { lineno: Number(lineno) } : {}),
      ...(colno ? { colno: Number(colno) } : {}),
      in_app: !filename.includes("/node_modules/"),
    });
  }
  return frames.reverse();
}
