import { installHostTransport, type HostTransport } from "@corvanta/desktop-shared/platform/shell";

export type CommandAnswer = (args: unknown) => unknown;

/**
 * A host that records the commands the page calls and answers each from
 * `answers` (null when it has none), for component tests that need no real
 * host. It becomes the page's transport at once.
 */
export function installRecordingHost(answers: Record<string, CommandAnswer> = {}): { calls: string[] } {
  const calls: string[] = [];
  const transport: HostTransport = {
    async invoke(command, argsJson) {
      calls.push(command);
      const answer = await (answers[command]?.(JSON.parse(argsJson)) ?? null);
      return JSON.stringify(answer);
    },
    onEvent: () => undefined,
    onChannelMessage: () => undefined,
  };
  installHostTransport(transport);
  return { calls };
}
