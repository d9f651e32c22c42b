/** One line from the test to a device: a method of the device's agent and its arguments. */
export interface AgentRequest {
  id: number;
  method: string;
  args: unknown[];
}

/** One line back: the method's result, or its error's message. */
export type AgentReply = { id: number; ok: unknown } | { id: number; err: string };

/** The environment a device process reads at start. */
export const AGENT_ENV = {
  controlPort: "CORVANTA_AGENT_CONTROL_PORT",
  name: "CORVANTA_AGENT_NAME",
  apiBase: "VITE_CORVANTA_API_BASE",
  imapPort: "CORVANTA_AGENT_IMAP_PORT",
  imapPassword: "CORVANTA_AGENT_IMAP_PASSWORD",
  extraCa: "CORVANTA_AGENT_EXTRA_CA",
} as const;
