import { create } from "zustand";

import { api } from "@corvanta/core/platform/backend/api";
import { type SyncClock, systemClock } from "@corvanta/core/sync/clock";

import {
  DEFAULT_GLOBAL_CONFIG,
  type GlobalConfig,
  type GlobalConfigSwitch,
  parseGlobalConfig,
} from "./globalConfig/parseGlobalConfig";

export type { GlobalConfig, VersionPolicyEntry } from "./globalConfig/parseGlobalConfig";

export interface GlobalConfigState {
  /** Null until a fetch succeeded; a later failure never clears it. */
  config: GlobalConfig | null;
  loading: boolean;
  error: string | null;
  /** Starts a fetch, or joins the one running. */
  fetch(): Promise<void>;
}

const ATTEMPTS = 4;
const RETRY_STEP_MS = 400;
const PATH = "/api/config/public";

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

const wait = (clock: SyncClock, ms: number) => new Promise<void>((done) => clock.setTimeout(done, ms));

/**
 * The backend's public switches, fetched through the backend client. The
 * first request of a cold start often fails before the network is up, so
 * it tries four times (400, 800, 1,200 ms apart) while screens keep their
 * loading state, and only then records the error.
 */
export function createGlobalConfigStore(clock: SyncClock = systemClock) {
  let inFlight: Promise<void> | null = null;
  return create<GlobalConfigState>()((set) => {
    async function run(): Promise<void> {
      set({ loading: true, error: null });
      let lastError = "";
      for (let attempt = 1; attempt <= ATTEMPTS; attempt += 1) {
        try {
          const result = await api({ method: "GET", path: PATH, allowMissingDeviceId: true, noStore: true });
          if (result.ok) {
            set({ config: parseGlobalConfig(result.data), loading: false, error: null });
            return;
          }
          lastError = `GET ${PATH} failed status=${result.status}`;
        } catch (error) {
          lastError = messageOf(error);
        }
        if (attempt < ATTEMPTS) await wait(clock, RETRY_STEP_MS * attempt);
      }
      set({ loading: false, error: lastError });
    }
    return {
      config: null,
      loading: false,
      error: null,
      fetch: () => {
        inFlight ??= run().finally(() => {
          inFlight = null;
        });
        return inFlight;
      },
    };
  });
}

/** The page's one store of the public configuration, kept until the process ends. */
export const useGlobalConfigStore = createGlobalConfigStore();

/** True once a fetch produced a configuration or gave up, so choices never switch after showing. */
export const useGlobalConfigResolved = (): boolean =>
  useGlobalConfigStore((state) => state.config !== null || state.error !== null);

const switchHook = (name: GlobalConfigSwitch) => (): boolean =>
  useGlobalConfigStore((state) => (state.config ?? DEFAULT_GLOBAL_CONFIG)[name]);

export const useIcloudEnabled = switchHook("icloudEnabled");
export const useImapEnabled = switchHook("imapEnabled");
export const useJmapEnabled = switchHook("jmapEnabled");
export const useTutaEnabled = switchHook("tutaEnabled");
export const useGoogleEnabled = switchHook("googleEnabled");
export const useMicrosoftEnabled = switchHook("microsoftEnabled");
export const useFastmailEnabled = switchHook("fastmailEnabled");
export const useProtonEnabled = switchHook("protonEnabled");
export const useGoogleNewAccountsSuspended = switchHook("googleNewAccountsSuspended");
