/** The system's start-at-login switch; answers and failures come from the platform. */
export interface LaunchAtLoginService {
  isEnabled(): Promise<boolean>;
  setEnabled(enabled: boolean): Promise<void>;
}

let service: LaunchAtLoginService | null = null;

export function registerLaunchAtLogin(next: LaunchAtLoginService | null): void {
  service = next;
}

export const getLaunchAtLogin = (): LaunchAtLoginService | null => service;
