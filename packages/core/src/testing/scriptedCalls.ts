import type { AdapterOperation, EmailAdapter } from "../adapters/emailAdapter";

type Operation<K extends AdapterOperation> = NonNullable<EmailAdapter[K]>;
export type OperationArgs<K extends AdapterOperation> =
  Operation<K> extends (...args: infer A) => unknown ? A : never;
export type OperationResult<K extends AdapterOperation> =
  Operation<K> extends (...args: never[]) => infer R ? Awaited<R> : never;

/**
 * One scripted answer. Waits first (`until`, then `delayMs`), then answers
 * with `error`, `result` or `run`; with none of them the in-memory behaviour
 * answers. Synchronous operations ignore the waits.
 */
export interface ScriptStep<K extends AdapterOperation> {
  until?: Promise<unknown>;
  delayMs?: number;
  error?: unknown;
  result?: OperationResult<K>;
  run?: (...args: OperationArgs<K>) => OperationResult<K> | Promise<OperationResult<K>>;
}

export interface RecordedCall {
  operation: AdapterOperation;
  args: unknown[];
}

/** The recorded calls and scripted answers of a fake adapter, per operation. */
export class ScriptedCalls {
  readonly calls: RecordedCall[] = [];
  private readonly queued = new Map<AdapterOperation, ScriptStep<AdapterOperation>[]>();
  private readonly standing = new Map<AdapterOperation, ScriptStep<AdapterOperation>>();

  queue<K extends AdapterOperation>(operation: K, steps: ScriptStep<K>[]): void {
    const queue = this.queued.get(operation) ?? [];
    queue.push(...(steps as ScriptStep<AdapterOperation>[]));
    this.queued.set(operation, queue);
  }

  always<K extends AdapterOperation>(operation: K, step: ScriptStep<K> | null): void {
    if (step) this.standing.set(operation, step as ScriptStep<AdapterOperation>);
    else this.standing.delete(operation);
  }

  callsOf<K extends AdapterOperation>(operation: K): OperationArgs<K>[] {
    return this.calls
      .filter((call) => call.operation === operation)
      .map((call) => call.args as OperationArgs<K>);
  }

  private nextStep(operation: AdapterOperation, args: unknown[]): ScriptStep<AdapterOperation> | undefined {
    this.calls.push({ operation, args });
    return this.queued.get(operation)?.shift() ?? this.standing.get(operation);
  }

  async call<K extends AdapterOperation>(
    operation: K,
    args: OperationArgs<K>,
    fallback: () => OperationResult<K> | Promise<OperationResult<K>>,
  ): Promise<OperationResult<K>> {
    const step = this.nextStep(operation, args) as ScriptStep<K> | undefined;
    if (step?.until) await step.until;
    if (step?.delayMs !== undefined) await new Promise((resolve) => setTimeout(resolve, step.delayMs));
    return this.answer(step, args, fallback);
  }

  callSync<K extends AdapterOperation>(
    operation: K,
    args: OperationArgs<K>,
    fallback: () => OperationResult<K>,
  ): OperationResult<K> {
    const step = this.nextStep(operation, args) as ScriptStep<K> | undefined;
    return this.answer(step, args, fallback) as OperationResult<K>;
  }

  private answer<K extends AdapterOperation>(
    step: ScriptStep<K> | undefined,
    args: OperationArgs<K>,
    fallback: () => OperationResult<K> | Promise<OperationResult<K>>,
  ): OperationResult<K> | Promise<OperationResult<K>> {
    if (step && "error" in step) throw step.error;
    if (step && "result" in step) return step.result as OperationResult<K>;
    if (step?.run) return step.run(...args);
    return fallback();
  }
}
