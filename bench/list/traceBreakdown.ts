// What the renderer's main thread did during a traced stretch of scrolling,
// from a Chrome performance trace (devtools.timeline events): its tasks over a
// 60 Hz frame, and the time in style, layout, paint, script and garbage
// collection, each divided by the frames the stretch drew.

interface TraceEvent {
  name: string;
  ph: string;
  pid: number;
  tid: number;
  ts: number;
  dur?: number;
  args?: { name?: string; elementCount?: number; beginData?: { dirtyObjects?: number } };
}

export interface TraceBreakdown {
  frames: number;
  tasksOver16ms: number;
  longestTaskMs: number;
  styleMsPerFrame: number;
  layoutMsPerFrame: number;
  paintMsPerFrame: number;
  scriptMsPerFrame: number;
  gcMsPerFrame: number;
  /** Style recalculations and layouts the stretch ran, per frame: forced ones show as more than one. */
  styleRecalcsPerFrame: number;
  layoutsPerFrame: number;
  /** Elements whose style was recalculated, and objects laid out, per frame: counts a loaded machine leaves alone. */
  elementsRestyledPerFrame: number;
  objectsLaidOutPerFrame: number;
}

const FRAME_MS = 1000 / 60;
const KINDS = {
  style: ["UpdateLayoutTree"],
  layout: ["Layout"],
  paint: ["Paint", "PrePaint", "UpdateLayer", "Layerize"],
  script: ["FunctionCall", "EvaluateScript", "FireAnimationFrame", "EventDispatch", "TimerFire"],
  gc: ["MinorGC", "MajorGC", "V8.GC_SCAVENGER", "BlinkGC.AtomicPhase"],
} as const;

const round = (ms: number) => Math.round(ms * 100) / 100;

/** Sums the renderer main thread's events of the trace; `frames` is the number of animation frames drawn. */
export function traceBreakdown(events: readonly TraceEvent[], frames: number): TraceBreakdown {
  const main = events.find((event) => event.name === "thread_name" && event.args?.name === "CrRendererMain");
  const onMain = events.filter(
    (event) => main !== undefined && event.pid === main.pid && event.tid === main.tid && event.ph === "X",
  );
  // The union of the kind's intervals: script events nest (a timer's function call), so plain sums would count twice.
  const total = (names: readonly string[]) => {
    const spans = onMain
      .filter((event) => names.includes(event.name))
      .map((event) => [event.ts, event.ts + (event.dur ?? 0)] as const)
      .sort((a, b) => a[0] - b[0]);
    let sum = 0;
    let reached = -Infinity;
    for (const [start, end] of spans) {
      if (end <= reached) continue;
      sum += end - Math.max(start, reached);
      reached = end;
    }
    return sum / 1000;
  };
  const count = (names: readonly string[]) => onMain.filter((event) => names.includes(event.name)).length;
  const sum = (name: string, field: (event: TraceEvent) => number | undefined) =>
    onMain.filter((event) => event.name === name).reduce((total, event) => total + (field(event) ?? 0), 0);
  const tasks = onMain.filter((event) => event.name === "RunTask").map((event) => (event.dur ?? 0) / 1000);
  const perFrame = (value: number) => round(value / Math.max(1, frames));
  return {
    frames,
    tasksOver16ms: tasks.filter((ms) => ms > FRAME_MS).length,
    longestTaskMs: round(Math.max(0, ...tasks)),
    styleMsPerFrame: perFrame(total(KINDS.style)),
    layoutMsPerFrame: perFrame(total(KINDS.layout)),
    paintMsPerFrame: perFrame(total(KINDS.paint)),
    scriptMsPerFrame: perFrame(total(KINDS.script)),
    gcMsPerFrame: perFrame(total(KINDS.gc)),
    styleRecalcsPerFrame: perFrame(count(KINDS.style)),
    layoutsPerFrame: perFrame(count(KINDS.layout)),
    elementsRestyledPerFrame: perFrame(sum("UpdateLayoutTree", (event) => event.args?.elementCount)),
    objectsLaidOutPerFrame: perFrame(sum("Layout", (event) => event.args?.beginData?.dirtyObjects)),
  };
}
