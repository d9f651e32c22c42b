/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_CORVANTA_VERSION?: string;
  readonly VITE_CORVANTA_ERROR_REPORTING_DSN?: string;
  readonly VITE_CORVANTA_SUPPORT_EMAIL?: string;
  readonly VITE_CORVANTA_API_BASE?: string;
  readonly VITE_CORVANTA_COMPANY_LOOKUP_BASE?: string;
  readonly VITE_CORVANTA_GUEST_EMAIL_DOMAIN?: string;
  readonly VITE_CORVANTA_MAIL_DOMAIN?: string;
  readonly VITE_CORVANTA_GOOGLE_API_ORIGIN?: string;
  readonly VITE_CORVANTA_APPLE_ACCOUNT_URL?: string;
}
