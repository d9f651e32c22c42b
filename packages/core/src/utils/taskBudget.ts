import { nextTask } from "./nextTask";

/** How long one task may run a loop's steps before the loop gives the thread back: half a frame. */
export const TASK_BUDGET_MS = 8;

/**
 * For a loop of many small steps: once the steps of one task have taken the
 * budget, `spent` says so and `renew` moves the loop to a later task. A short
 * loop never waits, and its steps stay in the caller's own turn.
 */
export class TaskBudget {
  private turnStartedAt = performance.now();

  constructor(private readonly budgetMs = TASK_BUDGET_MS) {}

  get spent(): boolean {
    return performance.now() - this.turnStartedAt >= this.budgetMs;
  }

  async renew(): Promise<void> {
    await nextTask();
    this.turnStartedAt = performance.now();
  }
}

/** `convert` over every item, in order, going on in a later task whenever one task's budget is spent. */
export async function mapInTurns<T, R>(items: readonly T[], convert: (item: T) => R): Promise<R[]> {
  const converted: R[] = [];
  const budget = new TaskBudget();
  for (const item of items) {
    if (budget.spent) await budget.renew();
    converted.push(convert(item));
  }
  return converted;
}
