/** Resolves in a later task, so long work done in steps lets the page paint and take input between them. */
export const nextTask = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));
