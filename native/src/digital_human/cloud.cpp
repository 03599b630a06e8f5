/*
 * Turns cloud provider and script commands into HTTP requests to the local engine and its replies
 * into JSON answers. Each command first obtains the engine's endpoint and ends with that error if
 * there is none, then sends one request and hands back the decoded result. Replies of a known
 * shape pass through a record type, so a malformed one becomes an error instead of reaching the
 * caller. Values without a fixed shape are passed on as JSON with their keys sorted.
 */
#include "cloud.h"

#include "number_text.h"
#include "records.h"
#include "request.h"

namespace pelkin::digital_human {

namespace {

// An array of free values, each with its object keys in ascending byte order.
Result<Json> free_array(const Json& value) {
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  return sort_keys(value);
}

struct ProvidersResponse {
  std::vector<CloudProviderInfo> providers;
  static Result<ProvidersResponse> from_json(const Json& value) {
    // The list is first taken as raw JSON and decoded only after finish() has accepted the record,
    // so a missing field is reported before any fault inside an element.
    Json raw;
    RecordReader r(value, "ProvidersResponse");
    r.required("providers", raw);
    TRY(r.finish());
    auto providers = TRY(decode_array<CloudProviderInfo>(raw));
    return ProvidersResponse{std::move(providers)};
  }
};

// Only the outer array is checked here; the models themselves may have any shape.
struct ModelsResponse {
  Json models;
  static Result<ModelsResponse> from_json(const Json& value) {
    Json raw;
    RecordReader r(value, "ModelsResponse");
    r.required("models", raw);
    TRY(r.finish());
    auto models = TRY(free_array(raw));
    return ModelsResponse{std::move(models)};
  }
};

struct StylesResponse {
  std::vector<ScriptStyle> styles;
  static Result<StylesResponse> from_json(const Json& value) {
    Json raw;
    RecordReader r(value, "StylesResponse");
    r.required("styles", raw);
    TRY(r.finish());
    auto styles = TRY(decode_array<ScriptStyle>(raw));
    return StylesResponse{std::move(styles)};
  }
};

struct OptimizeResponse {
  std::string optimized_text;
  static Result<OptimizeResponse> from_json(const Json& value) {
    OptimizeResponse o;
    RecordReader r(value, "OptimizeResponse");
    r.required("optimized_text", o.optimized_text);
    TRY(r.finish());
    return o;
  }
};

}  // namespace

Result<CloudProviderInfo> CloudProviderInfo::from_json(const Json& value) {
  CloudProviderInfo p;
  // Read into a local first, because free_array still has to refuse a value that is not an array
  // before it becomes part of the record.
  Json models;
  RecordReader r(value, "CloudProviderInfo");
  r.required("id", p.id).required("name", p.name).required("requires_api_key", p.requires_api_key);
  r.required("china_available", p.china_available).required("docs_url", p.docs_url);
  r.required("configured", p.configured).required("models", models);
  TRY(r.finish());
  auto sorted = TRY(free_array(models));
  p.models = std::move(sorted);
  return p;
}

Json CloudProviderInfo::to_json() const {
  return Json{{"id", id},
              {"name", name},
              {"requires_api_key", requires_api_key},
              {"china_available", china_available},
              {"docs_url", docs_url},
              {"configured", configured},
              {"models", models}};
}

Result<CostEstimate> CostEstimate::from_json(const Json& value) {
  CostEstimate c;
  RecordReader r(value, "CostEstimate");
  r.required("cost", c.cost).required("currency", c.currency).required("detail", c.detail);
  TRY(r.finish());
  return c;
}

Json CostEstimate::to_json() const { return Json{{"cost", cost}, {"currency", currency}, {"detail", detail}}; }

Result<ScriptStyle> ScriptStyle::from_json(const Json& value) {
  ScriptStyle st;
  RecordReader r(value, "ScriptStyle");
  r.required("id", st.id).required("name", st.name);
  TRY(r.finish());
  return st;
}

Json ScriptStyle::to_json() const { return Json{{"id", id}, {"name", name}}; }

Outcome list_cloud_providers(DigitalHumanService& service) {
  auto endpoint = TRY(engine_endpoint(service, kNotRunning));
  auto reply =
      TRY(request_record<ProvidersResponse>(endpoint, Method::get, "/cloud/providers", std::nullopt, kQueryTimeout));
  return array_json(reply.providers);
}

Outcome configure_cloud_provider(DigitalHumanService& service, const std::string& provider_id, const Json& config) {
  auto endpoint = TRY(engine_endpoint(service, kNotRunningShort));
  // The configuration is forwarded without being checked here, and the reply is not decoded into a
  // record, so whatever JSON the engine answers reaches the caller.
  auto reply = TRY(request_json(endpoint, Method::post, "/cloud/configure",
                                sort_keys(Json{{"provider_id", provider_id}, {"config", config}}), kQueryTimeout));
  return sort_keys(reply);
}

Outcome list_cloud_models(DigitalHumanService& service, const std::string& provider_id) {
  auto endpoint = TRY(engine_endpoint(service, kNotRunningShort));
  // Encoding keeps the id a single query value: "a&b" is sent as "a%26b" and cannot start another
  // parameter.
  auto reply = TRY(request_record<ModelsResponse>(
      endpoint, Method::get, "/cloud/models?provider_id=" + percent_encode(provider_id), std::nullopt, kQueryTimeout));
  // The answer is the bare array, without the "models" object around it.
  return std::move(reply.models);
}

Outcome estimate_cost(DigitalHumanService& service, const std::string& provider_id, const std::string& model_name,
                      double duration_seconds) {
  auto endpoint = TRY(engine_endpoint(service, kNotRunningShort));
  // Each value is encoded on its own; encoding the finished path would also escape the "&" and "="
  // that separate the parameters.
  const std::string path = "/cloud/estimate?provider_id=" + percent_encode(provider_id) +
                           "&model_name=" + percent_encode(model_name) +
                           "&duration_seconds=" + percent_encode(plain_decimal(duration_seconds));
  auto reply = TRY(request_record<CostEstimate>(endpoint, Method::get, path, std::nullopt, kQueryTimeout));
  return reply.to_json();
}

Outcome list_script_styles(DigitalHumanService& service) {
  auto endpoint = TRY(engine_endpoint(service, kNotRunningShort));
  auto reply =
      TRY(request_record<StylesResponse>(endpoint, Method::get, "/script/styles", std::nullopt, kQueryTimeout));
  return array_json(reply.styles);
}

Outcome optimize_script(DigitalHumanService& service, const std::string& text, const std::optional<std::string>& style,
                        const std::string& api_key) {
  auto endpoint = TRY(engine_endpoint(service, kNotRunningShort));
  // Only an absent style becomes "natural"; an empty string is sent as given. The backend is fixed
  // here, and the key travels in the body, not in the path.
  Json body =
      sort_keys(Json{{"text", text}, {"style", style.value_or("natural")}, {"backend", "qwen"}, {"api_key", api_key}});
  // Unlike the other requests here, this one passes no kQueryTimeout and so runs under the default
  // limit of request_record.
  auto reply = TRY(request_record<OptimizeResponse>(endpoint, Method::post, "/script/optimize", body));
  return Json(reply.optimized_text);
}

}  // namespace pelkin::digital_human
